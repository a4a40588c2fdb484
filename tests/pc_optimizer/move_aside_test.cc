/*
 * Exercises the cases in which move_aside gives up and returns nothing: the entry is not the one
 * tested, or no free name can be found for it. After each refusal the source has to be back under
 * its name with its content, and what was already in the target folder has to be untouched.
 */
#include "pc_optimizer/move_aside.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"
#include "support/fake_programs.h"

namespace orvik::pc_optimizer {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::read_file;
using orvik::testing::write_file;

// Members are initialized in the order they are declared, so each folder exists before its
// descriptor is opened. The comma expressions create the folder and then yield its path.
struct TwoFolders {
  platform::FileId id_of(const fs::path& path) const {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return platform::file_id_of(info);
  }
  fs::path root = fresh_test_folder("move-");
  fs::path from = (fs::create_directory(root / "from"), root / "from");
  fs::path to = (fs::create_directory(root / "to"), root / "to");
  platform::UniqueFd from_fd{open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  platform::UniqueFd to_fd{open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

// The id passed belongs to another file, "tested", which stands for an entry swapped between the
// test and the move.
TEST(MoveAside, AnEntryThatIsNoLongerTheOneTestedIsPutBack) {
  TwoFolders f;
  write_file(f.from / "a.log", "swapped in");
  write_file(f.root / "tested", "x");
  EXPECT_EQ(move_aside(f.from_fd.get(), "a.log", f.to_fd.get(), f.id_of(f.root / "tested")), std::nullopt);
  EXPECT_EQ(read_file(f.from / "a.log"), "swapped in");
  EXPECT_TRUE(fs::is_empty(f.to));
}

TEST(MoveAside, ANameTooLongToNumberEndsTheTries) {
  TwoFolders f;
  // 255 bytes is the usual limit for one name on Linux, so adding " (2)" would need 259 and cannot
  // work.
  const std::string longest(255, 'a');
  write_file(f.from / longest, "new");
  write_file(f.to / longest, "old");
  EXPECT_EQ(move_aside(f.from_fd.get(), longest, f.to_fd.get(), f.id_of(f.from / longest)), std::nullopt);
  EXPECT_EQ(read_file(f.from / longest), "new");
  EXPECT_EQ(read_file(f.to / longest), "old");
}

TEST(MoveAside, WhenEveryNumberIsTakenNothingMoves) {
  TwoFolders f;
  write_file(f.from / "a", "new");
  write_file(f.to / "a", "old");
  // Takes "a (2)" to "a (9999)", which together with the plain "a" leaves no name to try.
  for (unsigned n = 2; n <= 9999; ++n) write_file(f.to / ("a (" + std::to_string(n) + ")"), "");
  EXPECT_EQ(move_aside(f.from_fd.get(), "a", f.to_fd.get(), f.id_of(f.from / "a")), std::nullopt);
  EXPECT_EQ(read_file(f.from / "a"), "new");
  EXPECT_EQ(read_file(f.to / "a"), "old");
}

}  // namespace
}  // namespace orvik::pc_optimizer
