/*
 * Runs fm_copy and fm_move on small trees made afresh for each test, and compares both the answer
 * text and what is then on disk. The two command helpers build the JSON arguments, and tree_of
 * turns a folder into a sorted list that can be compared whole. A command answers with the number
 * of sources done or with one error, and sources finished before the error stay in place. Cases
 * that depend on permission bits, resource limits or another user's view run inside
 * run_without_dac.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "file_manager/file_operations.h"
#include "file_manager_test_app.h"
#include "platform/file_size_signal.h"
#include "platform/unique_fd.h"
#include "support/fake_programs.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

using orvik::testing::read_file;

Result<Json> fm_copy_to(const std::vector<std::string>& sources, const fs::path& dest) {
  return fm("fm_copy", {{"sources", sources}, {"dest", dest.string()}});
}
Result<Json> fm_move_to(const std::vector<std::string>& sources, const fs::path& dest) {
  return fm("fm_move", {{"sources", sources}, {"dest", dest.string()}});
}

// Paths are relative to `root` and sorted, since directory iteration has no set order. The
// iterator lists a link to a folder but does not go into it, so entries below a name show that it
// is a real folder.
std::vector<std::string> tree_of(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries.push_back(fs::relative(entry.path(), root));
  std::ranges::sort(entries);
  return entries;
}

TEST(FileCopy, CopiesKeepDataModeAndTimeAtTheFirstFreeName) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "report.txt", "data");
  fs::permissions(dir / "report.txt", fs::perms(0750));
  // Two days back, so that a copy stamped with the current time cannot match by chance.
  const auto time = fs::last_write_time(dir / "report.txt") - std::chrono::hours(48);
  fs::last_write_time(dir / "report.txt", time);
  // A dangling link at the first free number is in use: never written through.
  fs::create_symlink(dir / "planted", dir / "report (2).txt");
  // Copying into the source's own folder: the source holds "report.txt" and the link holds "report
  // (2).txt", so the copy becomes "report (3).txt".
  EXPECT_EQ(text_of(fm_copy_to({(dir / "report.txt").string()}, dir)), R"({"done":1})");
  EXPECT_EQ(read_file(dir / "report (3).txt"), "data");
  EXPECT_EQ(fs::status(dir / "report (3).txt").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::last_write_time(dir / "report (3).txt"), time);
  EXPECT_FALSE(fs::exists(dir / "planted"));
  fs::remove(dir / "report (2).txt");
  fs::remove(dir / "report (3).txt");

  make_file(dir / "tree" / "sub" / "deep.bin", std::string(1 << 20, 'z'));
  make_file(dir / "tree" / "top");
  fs::create_symlink(dir / "report.txt", dir / "tree" / "to-file");
  fs::create_directory_symlink(dir / "tree" / "sub", dir / "tree" / "to-sub");
  // Opening a FIFO for reading blocks until a writer comes, so a copy that treated it as a plain
  // file would hang here.
  ASSERT_EQ(::mkfifo((dir / "tree" / "fifo").c_str(), 0644), 0);
  // Neither "new" nor "dest" exists yet. The folder goes first and the destination is made for it;
  // a lone file sent to a missing folder is refused, as a later test shows. "done" counts the two
  // sources, not the entries below them.
  EXPECT_EQ(
      text_of(fm_copy_to({(dir / "tree").string(), (dir / "report.txt").string()}, dir / "new" / "dest")),
      R"({"done":2})");
  EXPECT_EQ(tree_of(dir / "new" / "dest"),
            (std::vector<std::string>{"report.txt", "tree", "tree/sub", "tree/sub/deep.bin", "tree/to-file",
                                      "tree/to-sub", "tree/to-sub/deep.bin", "tree/top"}))
      << "links become what they lead to; the FIFO is left out";
  EXPECT_FALSE(fs::is_symlink(dir / "new" / "dest" / "tree" / "to-sub"));
  EXPECT_EQ(read_file(dir / "new" / "dest" / "tree" / "to-file"), "data");
  EXPECT_EQ(read_file(dir / "new" / "dest" / "tree" / "sub" / "deep.bin"), std::string(1 << 20, 'z'));
}

// The mask can be read through umask only by setting it, so it is 0 for a moment: no other thread
// should be creating files meanwhile.
mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

TEST(FileCopy, CopiedFoldersKeepTheirModeAndTimes) {
  const fs::path dir = testing::fresh_tree();
  const fs::path source = dir / "private";
  make_file(source / "diary", "dear diary");
  make_file(source / "shared" / "note", "n");
  make_file(dir / "read-only" / "kept", "k");
  const auto past = fs::last_write_time(source) - std::chrono::hours(48);
  const struct {
    fs::path folder;
    fs::perms mode;
  } folders[] = {
      {source / "shared", fs::perms(0750)}, {source, fs::perms(0700)}, {dir / "read-only", fs::perms(0555)}};
  // Done after the folders are filled, because adding an entry renews a folder's time and the 0555
  // folder would refuse new files from an ordinary user.
  for (const auto& f : folders) {
    fs::last_write_time(f.folder, past);
    fs::permissions(f.folder, f.mode);
  }
  const fs::path dest = dir / "made" / "here";
  EXPECT_EQ(text_of(fm_copy_to({source.string(), (dir / "read-only").string()}, dest)), R"({"done":2})");
  for (const auto& f : folders) {
    // The path below `dir` is repeated below `dest`: "private/shared" is looked for at
    // "made/here/private/shared".
    const fs::path copy = dest / fs::relative(f.folder, dir);
    // These two hold only if mode and time are set once the copy's entries are in: an ordinary
    // user cannot fill a 0555 folder, and each new entry would renew the time.
    EXPECT_EQ(mode_of(copy), f.mode) << copy;
    EXPECT_EQ(fs::last_write_time(copy), past) << copy;
  }
  EXPECT_EQ(read_file(dest / "read-only" / "kept"), "k");
  // With a umask of 022 this is 0755, the mode of a folder made in the ordinary way.
  const auto made_mode = fs::perms(0777 & ~current_umask());
  EXPECT_EQ(mode_of(dir / "made"), made_mode) << "folders the copy needed are not copies";
  EXPECT_EQ(mode_of(dest), made_mode);
  EXPECT_EQ(text_of(fm("fm_mkdir", {{"path", (dir / "new").string()}})),
            R"({"path":")" + (dir / "new").string() + R"("})");
  EXPECT_EQ(mode_of(dir / "new"), made_mode);

  if (!orvik::testing::running_as_root()) {
    std::printf("skipped reading the copy as another user: the tests do not run as root\n");
    return;
  }
  // Opened before the change of user, so that the lookup below starts at `dest` and does not
  // depend on the modes of the folders above it.
  const platform::UniqueFd copied(::open(dest.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  orvik::testing::run_without_dac([&] {
    // The group goes first: after the user id is given up, the process may no longer change its
    // group.
    ASSERT_EQ(::setresgid(65534, 65534, 65534), 0);
    ASSERT_EQ(::setresuid(65534, 65534, 65534), 0);
    // The 0700 mode of "private" stops the lookup at the folder, whatever mode the diary has.
    EXPECT_LT(::openat(copied.get(), "private/diary", O_RDONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, EACCES);
  });
}

TEST(FileCopy, SourcesThatCannotBeCopiedStopTheCommandThere) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "a" / "b" / "c");
  make_file(dir / "file", "f");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directory_symlink(dir / "a" / "b", dir / "into-a");
  fs::create_directories(dir / "out");
  const std::string a = (dir / "a").string();
  // The cases run in order on one tree. "into-a" leads to a/b, so "into-a/missing/deeper" lies
  // inside `a` although its last two parts do not exist: the check has to resolve links in the
  // part that does.
  const struct {
    std::vector<std::string> sources;
    fs::path dest;
    const char* answer;
  } cases[] = {
      {{}, dir, R"({"done":0})"},
      {{"/"}, dir, "error: bad source"},
      {{a + "/.."}, dir, "error: bad source"},
      {{""}, dir, "error: bad source"},
      {{a}, a, "error: cannot copy a folder into itself"},
      {{a}, dir / "a" / "b", "error: cannot copy a folder into itself"},
      {{a}, dir / "a" / "." / "new", "error: cannot copy a folder into itself"},
      {{a}, dir / "into-a", "error: cannot copy a folder into itself"},
      {{a}, dir / "into-a" / "missing" / "deeper", "error: cannot copy a folder into itself"},
      {{(dir / "file").string()}, dir / "missing", "error: No such file or directory (os error 2)"},
      {{(dir / "file").string()}, "", "error: No such file or directory (os error 2)"},
      {{(dir / "fifo").string()}, dir / "out", "error: Operation not supported (os error 95)"},
      {{(dir / "gone").string()}, dir / "out", "error: No such file or directory (os error 2)"},
      {{(dir / "file").string(), "/", (dir / "file").string()}, dir / "out", "error: bad source"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(fm_copy_to(c.sources, c.dest)), c.answer) << c.dest;
  EXPECT_EQ(tree_of(dir / "a"), (std::vector<std::string>{"b", "b/c"}));
  // One "file" also shows that the third source was not tried, as it would have become "file (2)".
  EXPECT_EQ(tree_of(dir / "out"), (std::vector<std::string>{"file"}))
      << "the source before the bad one stays copied";
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(text_of(fm_move_to({a}, dir / "a" / "b")), "error: cannot move a folder into itself");
  EXPECT_EQ(text_of(fm_move_to({a}, dir / "into-a")), "error: cannot move a folder into itself");
  // The length is given because a string built from the bare literal would stop at the NUL and be
  // empty.
  const std::string nul = a + std::string("\0", 1);
  for (const char* command : {"fm_copy", "fm_move"}) {
    // The NUL is in the second source, yet the first is not copied: paths are checked for NUL
    // bytes before work begins, unlike the bad source "/" above, which is met halfway.
    EXPECT_EQ(text_of(fm(command,
                         {{"sources", {(dir / "file").string(), nul}}, {"dest", (dir / "out2").string()}})),
              "error: Invalid argument (os error 22)");
    EXPECT_EQ(text_of(fm(command, {{"sources", {(dir / "file").string()}}, {"dest", nul}})),
              "error: Invalid argument (os error 22)");
  }
  EXPECT_FALSE(fs::exists(dir / "out2"));
}

TEST(FileCopy, FolderLinksBackIntoTheCopyEndItPromptly) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "src" / "file");
  fs::create_directories(dir / "dest");
  // `dir` holds both "src" and "dest", so following this link leads to src/to-parent/src/to-parent
  // and so on without end.
  fs::create_directory_symlink(dir, dir / "src" / "to-parent");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(text_of(fm_copy_to({(dir / "src").string()}, dir / "dest")),
            "error: cannot copy a folder into itself");
  fs::remove(dir / "src" / "to-parent");
  // Here the link leads to the destination, so the copy would be reading what it has just written.
  fs::create_directory_symlink(dir / "dest", dir / "src" / "to-dest");
  EXPECT_EQ(text_of(fm_copy_to({(dir / "src").string()}, dir / "dest")),
            "error: cannot copy a folder into itself");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(FileCopy, AFailedFileCopyLeavesNoFile) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "big", std::string(1 << 20, 'b'));
  make_file(dir / "closed", "secret");
  fs::create_directories(dir / "dest");
  orvik::testing::run_without_dac([&] {
    // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with error 27 instead.
    platform::ignore_file_size_signal();
    // 64 KiB against a source of 1 MiB: the copy fails with part of the data already written, and
    // that part has to go.
    const rlimit small{64 * 1024, 64 * 1024};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_EQ(text_of(fm_copy_to({(dir / "big").string()}, dir / "dest")),
              "error: File too large (os error 27)");
    // Mode 0 shuts out the owner as well, but not a root that overrides permission bits, hence
    // run_without_dac.
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    EXPECT_EQ(text_of(fm_copy_to({(dir / "closed").string()}, dir / "dest")),
              "error: Permission denied (os error 13)");
  });
  EXPECT_TRUE(fs::is_empty(dir / "dest"));
}

TEST(FileMove, WithinOneFileSystemAMoveIsARenameAtAFreeName) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "note.txt", "n");
  make_file(dir / "folder" / "inside", "i");
  fs::create_directories(dir / "dest");
  // The number of names the file has, compared again after the move to show that no second name is
  // left.
  const auto inode = fs::hard_link_count(dir / "note.txt");
  // Moving a file into the folder it is already in still takes a free name: "note.txt" counts as
  // taken by the file itself.
  EXPECT_EQ(text_of(fm_move_to({(dir / "note.txt").string()}, dir)), R"({"done":1})");
  EXPECT_EQ(tree_of(dir), (std::vector<std::string>{"dest", "folder", "folder/inside", "note (2).txt"}));
  EXPECT_EQ(fs::hard_link_count(dir / "note (2).txt"), inode);
  // The trailing "." is dropped, so the folder arrives as "folder".
  EXPECT_EQ(
      text_of(fm_move_to({(dir / "folder" / ".").string(), (dir / "note (2).txt").string()}, dir / "dest")),
      R"({"done":2})");
  EXPECT_EQ(tree_of(dir / "dest"), (std::vector<std::string>{"folder", "folder/inside", "note (2).txt"}));
  EXPECT_EQ(text_of(fm_move_to({}, dir)), R"({"done":0})");
  EXPECT_EQ(text_of(fm_move_to({(dir / "dest" / "folder").string()}, "")),
            "error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvik::file_manager
