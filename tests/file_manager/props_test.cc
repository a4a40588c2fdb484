/*
 * Checks that fm_props answers a file with its entry alone and a folder with its entry plus counts
 * of what lies below it. The first test walks a small tree directly, through a link and under a
 * visit limit; the second covers paths that cannot be read.
 */
#include "file_manager/props.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_manager/file_entry.h"
#include "file_manager_test_app.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

Result<Json> props(const fs::path& path) { return fm("fm_props", {{"path", path.string()}}); }

TEST(FileProps, FoldersCountWhatLiesBelowThemByTheirOwnEntries) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "top" / "ten", "0123456789");
  fs::create_directories(dir / "top" / "empty");
  // The folder itself is not counted: the one directory is empty and the one file is ten.
  EXPECT_EQ(props(dir / "top")->at("contains"), (Json{{"bytes", 10}, {"dirs", 1}, {"files", 1}}));
  EXPECT_EQ(*props(dir / "top" / "ten"), *entry_to_json((dir / "top" / "ten").string()))
      << "a file: its entry alone";

  // Through a link to the folder, the target is walked; links inside count as files of their own
  // length and are not entered.
  fs::create_directory_symlink(dir / "top", dir / "via");
  // This link leads back to a folder above top, so entering it would walk in circles. Its length
  // is that of the absolute target path, which the count of bytes below adds to the 10.
  fs::create_directory_symlink(dir, dir / "top" / "up");
  const auto via = props(dir / "via");
  ASSERT_TRUE(via) << via.error();
  EXPECT_EQ(via->at("link"), true);
  EXPECT_EQ(via->at("contains"), (Json{{"bytes", 10 + dir.string().size()}, {"dirs", 1}, {"files", 2}}));
  fs::create_symlink("missing", dir / "broken");
  EXPECT_FALSE(props(dir / "broken")->contains("contains"));

  // The folder holds three entries by now and the order of the visit is open, so the sum is
  // compared and not the kind.
  const auto bounded = fm_props((dir / "top").string(), {.max_visits = 1});
  EXPECT_EQ(bounded->at("contains").at("dirs").get<int>() + bounded->at("contains").at("files").get<int>(),
            1);
}

TEST(FileProps, WhatCannotBeReadIsNotFound) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "closed" / "inner", "x");
  // Unlike fm_list, which gives the system's text, this command has one answer for each of these
  // failures.
  for (const std::string& path :
       {(dir / "missing").string(), std::string(), dir.string() + std::string("\0", 1)})
    EXPECT_EQ(text_of(fm("fm_props", {{"path", path}})), "error: not found");
  orvik::testing::run_without_dac([&] {
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    EXPECT_EQ(text_of(props(dir / "closed" / "inner")), "error: not found");
    // The closed folder can still be described through its parent; its unreadable content counts
    // as nothing and is no error.
    EXPECT_EQ(props(dir / "closed")->at("contains"), (Json{{"bytes", 0}, {"dirs", 0}, {"files", 0}}));
  });
  ::chmod((dir / "closed").c_str(), 0755);
}

}  // namespace
}  // namespace orvik::file_manager
