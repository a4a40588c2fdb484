/*
 * Compares disk_usage with small folder trees made for the test and with what `find` and `stat`
 * print for the real root. Expected lengths are read from the file system at run time, because a
 * folder's own length differs between file systems.
 */
#include "pc_optimizer/disk_usage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/process.h"
#include "support/fake_programs.h"

namespace orvik::pc_optimizer {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::write_file;

// `stat` follows links, so a caller gives a link's target here to get the length the link must be
// listed with.
Json folder_item(const std::string& name, const fs::path& folder) {
  struct stat info {};
  EXPECT_EQ(stat(folder.c_str(), &info), 0) << folder;
  return {{"name", name}, {"size", static_cast<std::uint64_t>(info.st_size)}, {"type", "directory"}};
}

// Folder order is up to the file system, so both sides are sorted before they are compared.
std::vector<Json> sorted_items(const Json& answer) {
  std::vector<Json> items(answer.at("usage").begin(), answer.at("usage").end());
  std::sort(items.begin(), items.end());
  return items;
}

TEST(DiskUsage, ListsTheRootsFoldersAndLinksToFoldersWithTheirOwnLength) {
  const fs::path root = fresh_test_folder("usage-");
  for (const char* folder : {"Windows", "Users", "bin\xff"}) fs::create_directory(root / folder);
  // The 100000 bytes must not show up in the length of Users: an item carries the folder's own
  // length, not the sum of its contents.
  write_file(root / "Users" / "big.bin", std::string(100000, 'x'));
  write_file(root / "pagefile.sys", "x");
  write_file(root / "notes.txt", "x");
  fs::create_directory_symlink(root / "Users", root / "home");
  // A link that leads nowhere is no folder, so "broken" is missing from the expected items, as are
  // the two plain files.
  fs::create_directory_symlink(root / "missing", root / "broken");
  const std::string text = root.native();

  std::vector<Json> expected = {
      folder_item(text + "/Windows", root / "Windows"), folder_item(text + "/Users", root / "Users"),
      folder_item(text + "/bin\uFFFD", root / "bin\xff"), folder_item(text + "/home", root / "Users")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_items(disk_usage(text)), expected);
  // A root that already ends in a slash must not give names with two.
  EXPECT_EQ(sorted_items(disk_usage(text + "/")), expected);
}

TEST(DiskUsage, ARootThatCannotBeListedGivesNoItems) {
  const fs::path root = fresh_test_folder("usage-");
  write_file(root / "file", "x");
  for (const fs::path& unlistable : {root / "missing", root / "file"})
    EXPECT_EQ(to_json_text(disk_usage(unlistable)), R"({"usage":[]})") << unlistable;
}

// The system's own view of "/": `find` lists in the same order, `stat -L` the lengths.
TEST(DiskUsage, TheRealRootIsWhatFindAndStatSee) {
  // `-xtype d` tests what a link leads to, so links to folders count; `-mindepth 1` leaves out "/"
  // itself.
  const std::vector<std::string> find_args = {"/", "-mindepth", "1", "-maxdepth", "1", "-xtype", "d"};
  auto found = platform::run_process("find", find_args);
  ASSERT_TRUE(found && found->success());
  std::vector<std::string> folders;
  for (std::string_view rest = found->out; !rest.empty();) {
    const auto end = rest.find('\n');
    folders.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
  }
  // `stat` prints one length per argument in argument order, so line n belongs to folder n.
  std::vector<std::string> stat_args = {"-L", "-c", "%s"};
  stat_args.insert(stat_args.end(), folders.begin(), folders.end());
  auto lengths = platform::run_process("stat", stat_args);
  ASSERT_TRUE(lengths && lengths->success());

  Json expected = Json::array();
  std::size_t at = 0;
  for (const auto& folder : folders) {
    const auto end = lengths->out.find('\n', at);
    expected.push_back(
        {{"name", folder}, {"size", std::stoull(lengths->out.substr(at, end - at))}, {"type", "directory"}});
    at = end + 1;
  }
  EXPECT_EQ(disk_usage(), (Json{{"usage", expected}}));
}

}  // namespace
}  // namespace orvik::pc_optimizer
