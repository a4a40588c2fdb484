/*
 * Checks which folder open_folder_without_links reaches, by comparing the file id of the opened
 * descriptor with that of a plain stat on the expected path. The table holds real folders written
 * in several ways, and paths stopped by a link, a file, a missing name or a NUL.
 */
#include "platform/open_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/file_id.h"
#include "temp_folder.h"

namespace orvik::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The folder reached, or the error text.
Result<FileId> reached(std::string_view path) {
  auto folder = open_folder_without_links(path);
  if (!folder) return fail(folder.error());
  struct stat info {};
  // Asks the descriptor and not the path, so the id is that of the folder really opened.
  EXPECT_EQ(::fstat(folder->get(), &info), 0);
  return file_id_of(info);
}

FileId id_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return file_id_of(info);
}

TEST(OpenFolderWithoutLinks, ReachesRealFoldersAndRefusesEveryLinkOnTheWay) {
  TempFolder temp;
  const fs::path root = temp.path();
  fs::create_directories(root / "a" / "b");
  // to-a serves as a link in the middle of a path and to-b as one at its end; both places must be
  // refused.
  fs::create_directory_symlink(root / "a", root / "to-a");
  fs::create_directory_symlink(root / "a" / "b", root / "a" / "to-b");
  temp.write("a/file", "");
  // A link gives the same text as a plain file, so the error alone does not tell the two apart.
  const std::string not_a_folder = "Not a directory (os error 20)";
  const std::string relative = fs::relative(root, fs::current_path()).string();

  struct Case {
    std::string path;
    std::optional<fs::path> folder;  // none: refused with `error`
    std::string error = {};
  };
  // Cut at its NUL, the last path would name the existing folder a and be accepted.
  const Case cases[] = {
      {(root / "a" / "b").string(), root / "a" / "b"},
      {(root / "a" / "b").string() + "//./", root / "a" / "b"},
      {(root / "a" / "b" / ".." / "..").string(), root},
      {relative + "/a/b", root / "a" / "b"},
      {".", fs::current_path()},
      {"/", "/"},
      {(root / "to-a" / "b").string(), std::nullopt, not_a_folder},
      {(root / "a" / "to-b").string(), std::nullopt, not_a_folder},
      {relative + "/to-a", std::nullopt, not_a_folder},
      {(root / "a" / "file").string(), std::nullopt, not_a_folder},
      {(root / "missing" / "b").string(), std::nullopt, "No such file or directory (os error 2)"},
      {(root / "a").string() + std::string(1, '\0') + "b", std::nullopt, "Invalid argument (os error 22)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto got = reached(c.path);
    if (c.folder) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, id_of(*c.folder));
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace orvik::platform
