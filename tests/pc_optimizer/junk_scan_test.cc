/*
 * Checks the text answer of opt_scan_junk against a second one built here as a Json value from the
 * same walk and then serialized. The entries are chosen to strain the text writing: quotes,
 * control characters, bytes that are not UTF-8, and a very large size.
 */
#include "pc_optimizer/junk_scan.h"

#include <gtest/gtest.h>

#include "junk_folders.h"
#include "optimizer_app.h"
#include "pc_optimizer/junk_walk.h"
#include "pc_optimizer/recycle_folder.h"

namespace orvik::pc_optimizer::testing {
namespace {

// The answer as opt_scan_junk built it as a Json, over the same walk.
Json junk_as_json() {
  RecycleFolder recycle;
  // Looks the recycle folder up before the walk, because the callback compares entries with its
  // id.
  recycle.look_again();
  Json junk = Json::array();
  walk_junk([&](const ListedSource& source, const JunkCandidate& entry) {
    if (is_recycle_folder(source, entry, recycle.id())) return;
    junk.push_back({{"name", path_text(source, entry)}, {"size", entry.size}, {"type", source.source->type}});
  });
  return {{"junk", std::move(junk)}};
}

TEST(JunkScanText, IsWhatTheJsonAnswerWrote) {
  JunkFolders f;
  const OptimizerApp app;
  EXPECT_EQ(app.app->invoke_text("opt_scan_junk"), R"({"junk":[]})");

  f.file(f.tmp / "a \"quoted\" \\ name\t.tmp", 3);
  f.file(f.tmp / "caf\xff \xed\xa0\x80.tmp", 0);
  f.file(f.tmp / "\x01\x1f\x7f");
  f.file(f.logs / "Фото-Été.log", 10);
  // 5 << 40 is 5497558138880 bytes, far beyond 32 bits; resizing sets the length without writing
  // the data.
  fs::resize_file(f.file(f.thumbnails / "huge.png"), std::uint64_t{5} << 40);
  f.file(f.browser / "cache_1");
  fs::create_symlink(f.logs / "Фото-Été.log", f.browser / "link-to-a-log");
  fs::create_directories(f.cache / "app\xff");
  fs::create_directories(f.cache / "Other");
  f.env.set("RECYCLE_BIN", (f.cache / "Other").native());  // left out of the list
  const Json expected = junk_as_json();
  // Three entries in tmp, one log, one thumbnail, two in browser (the link counts) and one cache
  // folder make eight. Without this check two equally short lists would pass.
  ASSERT_EQ(expected.at("junk").size(), 8u) << expected;
  EXPECT_EQ(app.app->invoke_text("opt_scan_junk"), to_json_text(expected));
}

}  // namespace
}  // namespace orvik::pc_optimizer::testing
