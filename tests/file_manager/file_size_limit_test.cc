// Copies under a file-size limit: the write that passes it fails, the program goes on, and no
// cut-off copy is left.
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include "file_manager_test_app.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

Result<Json> fm_copy_to(const fs::path& source, const fs::path& dest) {
  return fm("fm_copy", {{"sources", {source.string()}}, {"dest", dest.string()}});
}

TEST(FileCopyUnderAFileSizeLimit, AnswersTheSystemsTextAndLeavesNoCutOffFile) {
  const fs::path dir = fresh_tree();
  const std::string big(1 << 20, 'b');
  make_file(dir / "big", big);
  make_file(dir / "tree" / "big", big);
  make_file(dir / "small", "fits");
  fs::create_directories(dir / "dest");
  orvik::testing::run_under_file_size_limit(64 * 1024, [&] {
    for (const fs::path& source : {dir / "big", dir / "tree"}) {
      EXPECT_EQ(text_of(fm_copy_to(source, dir / "dest")), "error: File too large (os error 27)") << source;
    }
    EXPECT_EQ(text_of(fm_copy_to(dir / "small", dir / "dest")), R"({"done":1})");
  });
  EXPECT_FALSE(fs::exists(dir / "dest" / "big"));
  EXPECT_FALSE(fs::exists(dir / "dest" / "tree" / "big"));
  EXPECT_EQ(fs::file_size(dir / "dest" / "small"), 4u);
}

}  // namespace
}  // namespace orvik::file_manager
