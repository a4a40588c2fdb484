/*
 * Covers how files in use are found: parsing one line of a maps file, looking up held paths, and
 * taking a snapshot of the real /proc. The first two tests work on literal text, while the last
 * makes this process hold a file and then looks for itself in the snapshot.
 */
#include "platform/open_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#include "support/fake_programs.h"

namespace orvik::platform {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::write_file;

// Device numbers are hexadecimal, so "fd:1a" is makedev(0xfd, 0x1a), and the inode is decimal. In
// the path, \012 becomes a newline and repeated spaces stay. Only one trailing " (deleted)" is
// taken off and turned into the flag, so a name that itself ends that way keeps its own. Lines
// without a path, with a bracketed name such as [heap], or with a malformed column give nothing.
TEST(MapsLine, GivesTheColumnsAndThePathOfFileLinesOnly) {
  const struct {
    const char* line;
    std::optional<MappedFile> mapped;
  } cases[] = {
      {"7f3c1a200000-7f3c1a222000 r--p 00000000 08:01 1311246                    /usr/lib/libc.so.6",
       MappedFile{{makedev(8, 1), 1311246}, "/usr/lib/libc.so.6", false}},
      {"7f00-7f01 rw-s 00000000 fd:1a 42 /tmp/a\\012b with  spaces",
       MappedFile{{makedev(0xfd, 0x1a), 42}, "/tmp/a\nb with  spaces", false}},
      {"7f00-7f01 rw-s 00000000 00:05 9 /memfd:x (deleted)",
       MappedFile{{makedev(0, 5), 9}, "/memfd:x", true}},
      {"7f00-7f01 r--p 00001000 103:02 77 /a (deleted) (deleted)",
       MappedFile{{makedev(0x103, 2), 77}, "/a (deleted)", true}},
      {"55d0-55d1 rw-p 00000000 00:00 0                          [heap]", std::nullopt},
      {"7ffd-7ffe rw-p 00000000 00:00 0 ", std::nullopt},
      {"7f00-7f01 r--p 00000000 08:01 12", std::nullopt},
      {"7f00-7f01 r--p 00000000 0801 12 /x", std::nullopt},
      {"7f00-7f01 r--p 00000000 08:01 x12 /x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto mapped = parse_maps_line(c.line);
    ASSERT_EQ(mapped.has_value(), c.mapped.has_value()) << c.line;
    if (!mapped) continue;
    EXPECT_EQ(mapped->id, c.mapped->id) << c.line;
    EXPECT_EQ(mapped->path, c.mapped->path) << c.line;
    EXPECT_EQ(mapped->deleted, c.mapped->deleted) << c.line;
  }
}

// "/a/b!" is there because "!" sorts before "/", which puts it between "/a/b" and "/a/b/c" in byte
// order; it must not hide the path that really lies below. A path counts as within itself, and a
// trailing slash on the folder changes nothing.
TEST(OpenFiles, PathsWithinAFolderAreThoseBelowItNotBeside) {
  OpenFiles held;
  held.hold_path("/a/b/c");
  held.hold_path("/a/b!");
  EXPECT_TRUE(held.holds_path("/a/b/c"));
  EXPECT_FALSE(held.holds_path("/a/b"));
  EXPECT_TRUE(held.holds_path_within("/a/b"));
  EXPECT_TRUE(held.holds_path_within("/a/b/"));
  EXPECT_TRUE(held.holds_path_within("/a/b/c"));
  EXPECT_FALSE(held.holds_path_within("/a/bc"));
  EXPECT_FALSE(held.holds_path_within("/a/b/c/d"));
}

TEST(OpenFiles, ThisProcesssDescriptorsAndFolderAreSeenAndAnUnreadableProcIsEmpty) {
  const fs::path folder = fresh_test_folder("held-");
  write_file(folder / "open.log", "x");
  UniqueFd file(open((folder / "open.log").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file);
  struct stat info {};
  ASSERT_EQ(fstat(file.get(), &info), 0);
  const UniqueFd folder_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(descriptor_path(folder_fd.get()), fs::canonical(folder).native());

  // A snapshot, so the file has to be open before this call. The working folder is found too,
  // although the test opened no descriptor for it.
  const OpenFiles held = read_open_files();
  EXPECT_TRUE(held.holds(file_id_of(info)));
  EXPECT_TRUE(held.holds_path(fs::canonical(folder / "open.log").native()));
  EXPECT_TRUE(held.holds_path(fs::current_path().native()));
  // Reuses info, which from here on identifies the working folder and no longer open.log.
  ASSERT_TRUE(stat(fs::current_path().c_str(), &info) == 0);
  EXPECT_TRUE(held.holds(file_id_of(info)));

  // With a /proc that does not exist the result is empty: even the working folder, held a moment
  // ago, is not found.
  const OpenFiles none = read_open_files(folder / "missing");
  EXPECT_FALSE(none.holds(file_id_of(info)));
  EXPECT_FALSE(none.holds_path_within("/"));
}

}  // namespace
}  // namespace orvik::platform
