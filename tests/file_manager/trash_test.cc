// The trash and the moves that end in it. GLib fixes the home and data folders at its first use,
// so this binary never changes HOME or XDG_DATA_HOME: its trees live in TMPDIR, on the same file
// system as the temporary home's trash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "file_manager_test_app.h"
#include "platform/environment.h"
#include "support/fake_programs.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;
using orvik::testing::read_file;
using Trashed = std::pair<std::string, std::string>;

// Holds files/ with the trashed entries and info/ with their records. The tests share this one
// trash, so each looks up names that no other test trashes: a second entry of the same name would
// be stored under a different one.
fs::path trash() { return fs::path(*platform::env_var("XDG_DATA_HOME")) / "Trash"; }

// What the trash holds of `name`: its entry's bytes (a link's target), and its record's Path line.
Trashed trashed(const std::string& name) {
  // The link check comes first because is_directory follows links and would report a link to a
  // folder as a folder.
  const fs::path entry = trash() / "files" / name;
  std::string bytes = fs::is_symlink(entry)     ? "-> " + fs::read_symlink(entry).string()
                      : fs::is_directory(entry) ? "folder"
                                                : read_file(entry);
  std::string record = read_file(trash() / "info" / (name + ".trashinfo"));
  // The value starts 5 characters after `Path=` begins and stops before the newline: with the key
  // at 13 and the newline at 20, its length is 20 - 13 - 5 = 2. It is not decoded, so the paths
  // compared must be ones the record spells unchanged.
  const std::size_t at = record.find("Path=");
  return {bytes, at == std::string::npos ? "" : record.substr(at + 5, record.find('\n', at) - at - 5)};
}

// symlink_status looks at the name itself, so a link whose target is gone still counts as there,
// which fs::exists would deny.
bool is_there(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

// A folder on /dev/shm when it is another file system than the trees', removed afterwards.
class OtherDevice : public ::testing::Test {
 protected:
  // Device numbers decide whether the two folders are on different file systems. `tree` is already
  // set by its member initialiser when this runs.
  void SetUp() override {
    struct stat shm, here;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(tree.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
      GTEST_SKIP() << "/dev/shm is not another file system here";
    // mkdtemp writes the chosen name over the X's, so it needs a writable array.
    char name[] = "/dev/shm/orvik-fm-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    other = name;
  }
  // gtest calls this after a skipped or failed SetUp too, when `other` is still empty.
  void TearDown() override {
    if (!other.empty()) fs::remove_all(other);
  }
  fs::path tree = fresh_tree("trash-");
  fs::path other;
};

TEST(FileTrash, EveryPathGoesToTheTrashWithItsRecord) {
  const fs::path dir = fresh_tree("trash-");
  make_file(dir / "one.txt", "1");
  make_file(dir / "two", "2");
  make_file(dir / "three" / "inside", "3");
  make_file(dir / "target", "t");
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_EQ(
      text_of(fm(
          "fm_trash",
          {{"paths", {(dir / "one.txt").string(), (dir / "two").string(), (dir / "three" / ".").string()}}})),
      R"({"done":3})");
  EXPECT_EQ(trashed("one.txt"), Trashed("1", (dir / "one.txt").string()));
  EXPECT_EQ(trashed("two").first, "2");
  EXPECT_EQ(trashed("three").first, "folder");
  EXPECT_FALSE(is_there(dir / "one.txt") || is_there(dir / "two") || is_there(dir / "three"));

  EXPECT_EQ(text_of(fm("fm_trash", {{"paths", {(dir / "link").string()}}})), R"({"done":1})");
  EXPECT_EQ(trashed("link").first, "-> " + (dir / "target").string()) << "the link itself, not its target";
  EXPECT_EQ(read_file(dir / "target"), "t");
}

TEST(FileTrash, ABadListMovesNothing) {
  const fs::path dir = fresh_tree("trash-");
  make_file(dir / "kept", "k");
  const std::string kept = (dir / "kept").string();
  // Each non-empty list starts with a good path, so moving paths one by one while checking them
  // would trash `kept` before the bad one is met. The `x/..` row gives Invalid argument although x
  // does not exist, so the path's form is judged before the disk is asked.
  const struct {
    std::vector<std::string> paths;
    const char* answer;
  } cases[] = {
      {{kept, (dir / "missing").string()}, "error: No such file or directory (os error 2)"},
      {{kept, kept + std::string("\0", 1)}, "error: Invalid argument (os error 22)"},
      {{kept, "/"}, "error: Invalid argument (os error 22)"},
      {{kept, (dir / "x" / "..").string()}, "error: Invalid argument (os error 22)"},
      {{}, R"({"done":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(fm("fm_trash", {{"paths", c.paths}})), c.answer);
  EXPECT_EQ(read_file(dir / "kept"), "k");
}

TEST(FileTrash, AMoveOutOfAFolderThatMayNotChangeKeepsTheCopyAndSaysWhy) {
  const fs::path dir = fresh_tree("trash-");
  make_file(dir / "locked" / "paper.txt", "p");
  fs::create_directories(dir / "dest");
  orvik::testing::run_without_dac([&] {
    // Mode 0555 lets the file be read but not removed, since that needs write permission on its
    // folder. The copy succeeds, the source cannot leave, and both remain. A failing ASSERT leaves
    // only this lambda, so the chmod that restores the mode still runs.
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const auto answer = fm("fm_move", {{"sources", {(dir / "locked" / "paper.txt").string()}},
                                       {"dest", (dir / "dest").string()}});
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("Permission denied"), std::string::npos) << answer.error();
    EXPECT_EQ(read_file(dir / "dest" / "paper.txt"), "p");
    EXPECT_EQ(read_file(dir / "locked" / "paper.txt"), "p");
  });
  ::chmod((dir / "locked").c_str(), 0755);
}

TEST_F(OtherDevice, AMoveToAnotherFileSystemCopiesAndTrashesTheSource) {
  // A rename cannot cross file systems, so the source has to be copied first and trashed
  // afterwards. The album shows that a folder's contents are copied with it.
  make_file(tree / "letter.txt", "dear");
  make_file(tree / "album" / "photo.png", "png");
  EXPECT_EQ(text_of(fm("fm_move", {{"sources", {(tree / "letter.txt").string(), (tree / "album").string()}},
                                   {"dest", other.string()}})),
            R"({"done":2})");
  EXPECT_EQ(read_file(other / "letter.txt"), "dear");
  EXPECT_EQ(read_file(other / "album" / "photo.png"), "png");
  EXPECT_FALSE(is_there(tree / "letter.txt") || is_there(tree / "album"));
  EXPECT_EQ(trashed("letter.txt"), Trashed("dear", (tree / "letter.txt").string()));
  EXPECT_EQ(trashed("album"), Trashed("folder", (tree / "album").string()));
}

TEST_F(OtherDevice, BackFromThereTheTrashRefusesAndBothAreKept) {
  // The copy into `tree` succeeds, but the trash refuses a source on this file system. The
  // finished copy is not undone, so the data ends up in both places.
  make_file(other / "memo.txt", "m");
  const auto answer = fm("fm_move", {{"sources", {(other / "memo.txt").string()}}, {"dest", tree.string()}});
  ASSERT_FALSE(answer);
  EXPECT_FALSE(answer.error().empty());
  EXPECT_EQ(answer.error().find("(os error"), std::string::npos) << "GIO's own text: " << answer.error();
  EXPECT_EQ(read_file(other / "memo.txt"), "m");
  EXPECT_EQ(read_file(tree / "memo.txt"), "m");
}

}  // namespace
}  // namespace orvik::file_manager
