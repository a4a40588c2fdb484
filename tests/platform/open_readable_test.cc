/*
 * Checks how open_readable and open_readable_at sort what they reach into a file, a folder, a
 * folder that cannot be listed, or something unreadable, with a descriptor held only for the first
 * two. The second test gives up the rights that let root past mode bits.
 */
#include "platform/open_readable.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fake_programs.h"
#include "support/no_dac.h"

namespace orvik::platform {
namespace {

namespace fs = std::filesystem;
using Kind = Readable::Kind;
using orvik::testing::fresh_test_folder;
using orvik::testing::write_file;

class OpenReadable : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this initialiser runs again for each one.
  fs::path dir = fresh_test_folder("open-readable-");
};

TEST_F(OpenReadable, OpensOnlyFoldersAndRegularFilesForReading) {
  write_file(dir / "file", "bytes");
  fs::create_directory(dir / "folder");
  // A plain open of a fifo for reading waits until a writer comes. None ever does here, so a
  // blocking open would hang the test.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "folder", dir / "to-folder");
  fs::create_symlink(dir / "file", dir / "to-file");
  // Reading /dev/zero never ends, so a link must be judged by what it leads to.
  fs::create_symlink("/dev/zero", dir / "to-zero");
  fs::create_symlink(dir / "missing", dir / "broken");
  const struct {
    std::string path;
    Kind kind;
  } cases[] = {
      {(dir / "file").string(), Kind::file},
      {(dir / "to-file").string(), Kind::file},
      {(dir / "folder").string(), Kind::folder},
      {(dir / "to-folder").string(), Kind::folder},
      {(dir / "fifo").string(), Kind::unreadable},  // never waits for a writer
      {(dir / "to-zero").string(), Kind::unreadable},
      {(dir / "broken").string(), Kind::unreadable},
      {(dir / "missing").string(), Kind::unreadable},
      {(dir / "file").string() + std::string("\0x", 2), Kind::unreadable},
      {"/proc", Kind::unlistable_folder},
      {"/proc/self", Kind::unlistable_folder},
      {"/proc/self/environ", Kind::unreadable},
      {"/proc/kcore", Kind::unreadable},
      {"/sys/kernel", Kind::unlistable_folder},
  };
  for (const auto& c : cases) {
    const Readable opened = open_readable(c.path);
    EXPECT_EQ(opened.kind, c.kind) << c.path;
    EXPECT_EQ(bool(opened.fd), c.kind == Kind::file || c.kind == Kind::folder) << c.path;
  }

  const UniqueFd folder(open(dir.c_str(), O_RDONLY | O_DIRECTORY));
  struct stat info {};
  ASSERT_EQ(fstat(folder.get(), &info), 0);
  // What the listing said of an entry does not decide: a link listed as a file is followed.
  EXPECT_EQ(open_readable_at(folder.get(), "to-file", DT_REG, info.st_dev).kind, Kind::file);
  EXPECT_EQ(open_readable_at(folder.get(), "to-folder", DT_DIR, info.st_dev).kind, Kind::folder);
  // DT_REG is untrue for a fifo; the kind must come from the object itself.
  EXPECT_EQ(open_readable_at(folder.get(), "fifo", DT_REG, info.st_dev).kind, Kind::unreadable);
  // "bytes" is five characters long, so the size shows that info describes the entry and not its
  // folder.
  EXPECT_EQ(open_readable_at(folder.get(), "file", DT_UNKNOWN, info.st_dev).info.st_size, 5);
}

TEST_F(OpenReadable, AFolderThatCanBeReadButNotSearchedIsListedAndItsEntriesCannotBeReached) {
  fs::create_directory(dir / "r");
  write_file(dir / "r" / "file", "bytes");
  fs::create_directory(dir / "none");
  orvik::testing::run_without_dac([&] {
    // Read without search permission lets the names be listed but stops every lookup inside,
    // whatever the entry's own mode. The file was written earlier because creating it needs that
    // search permission as well.
    fs::permissions(dir / "r", fs::perms::owner_read);
    fs::permissions(dir / "none", fs::perms::none);
    const Readable readable = open_readable((dir / "r").string());
    ASSERT_EQ(readable.kind, Kind::folder);
    EXPECT_EQ(open_readable_at(readable.fd.get(), "file", DT_REG, readable.info.st_dev).kind,
              Kind::unreadable);
    EXPECT_EQ(open_readable((dir / "none").string()).kind, Kind::unlistable_folder);
  });
}

}  // namespace
}  // namespace orvik::platform
