// Holding files, their copies on disk, and writing them back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "fixtures.h"
#include "security_suite/record_name.h"
#include "suite_app.h"
#include "support/fake_programs.h"
#include "support/file_size_limit.h"
#include "support/no_dac.h"

namespace orvik::security_suite {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::read_file;
using orvik::testing::write_file;
using testing::SuiteApp;
using testing::text_of;

// Reduces paths to record names, then drives the quarantine commands against files made in a fresh
// folder. Quarantining keeps the content in a record and, where the quarantine folder allows it,
// also places a copy on disk; a restore finds the record by name, writes the content back to the
// original path and drops the record. Tests compare the exact answers and then look at the disk
// itself. A restore therefore needs an earlier quarantine, and the file is usually changed in
// between, because a restore onto equal content writes nothing.
TEST(RecordName, IsTheLastNormalComponentElseFile) {
  // Trailing slashes and dots are passed over, so "a/./b/." gives "b", but a final ".." is not
  // resolved back to a name and gives "file". The byte 0xff is not valid UTF-8 and also falls back
  // to "file", while "ü" is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/report.pdf", "report.pdf"},
      {"report.pdf", "report.pdf"},
      {"a/b//", "b"},
      {"a/./b/.", "b"},
      {"./x", "x"},
      {"/", "file"},
      {"", "file"},
      {".", "file"},
      {"a/..", "file"},
      {"a/../", "file"},
      {"a/\xff", "file"},
      {"a/ü", "ü"},
      {"...", "..."},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(record_name(path), name) << path;
}

mode_t mode_of(const fs::path& path) {
  // lstat reports on a link itself, so a link left where a copy should stand cannot pass with its
  // target's mode.
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  // The mask drops the file type but keeps the set-id and sticky bits: 0100600 becomes 0600.
  return info.st_mode & 07777;
}

// Tells whether a file was touched: a replacement put in its place has another inode, and a
// rewrite in place moves the modification time.
struct Identity {
  ino_t inode;
  std::int64_t mtime_ns;
  bool operator==(const Identity&) const = default;
};
Identity identity(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns give 2000000005 and a
  // rewrite within the same second still shows.
  return {info.st_ino, std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// googletest builds a new fixture for each test, so records and files do not carry over from one
// test to the next.
class Quarantine : public ::testing::Test {
 protected:
  // The path is passed on as given, which lets a relative one reach the command unresolved.
  Result<Json> quarantine(const fs::path& path) const {
    return suite.invoke("av_quarantine", {{"path", path.string()}});
  }
  Result<Json> restore(const std::string& name) const {
    return suite.invoke("av_quarantine_restore", {{"name", name}});
  }
  std::string list() const { return text_of(suite.invoke("av_quarantine_list")); }
  fs::path copy_of(const std::string& name) const { return suite.context.quarantine_dir / name; }

  fs::path dir = fresh_test_folder("quarantine-files-");
  SuiteApp suite;
};

TEST_F(Quarantine, HoldsTheContentLeavesTheFileAndPlacesAPrivateCopy) {
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  write_file(dir / "one" / "a.bin", "first");
  write_file(dir / "two" / "a.bin", "second!");
  write_file(dir / "empty", "");
  EXPECT_EQ(text_of(quarantine(dir / "one" / "a.bin")),
            R"({"original":")" + (dir / "one" / "a.bin").string() + R"(","quarantined":"a.bin","size":5})");
  // The name comes from the last component alone, so this second a.bin takes the same record name
  // as the first and replaces it.
  EXPECT_EQ(text_of(quarantine(dir / "two" / "a.bin")),
            R"({"original":")" + (dir / "two" / "a.bin").string() + R"(","quarantined":"a.bin","size":7})");
  EXPECT_EQ(text_of(quarantine(dir / "empty")),
            R"({"original":")" + (dir / "empty").string() + R"(","quarantined":"empty","size":0})");
  EXPECT_EQ(list(), R"({"items":[{"name":"a.bin","original":")" + (dir / "two" / "a.bin").string() +
                        R"(","size":7},{"name":"empty","original":")" + (dir / "empty").string() +
                        R"(","size":0}]})");
  EXPECT_EQ(suite.invoke("status").value()["quarantine_count"], 2);

  EXPECT_EQ(read_file(dir / "one" / "a.bin"), "first");
  EXPECT_EQ(read_file(dir / "two" / "a.bin"), "second!");
  EXPECT_EQ(read_file(copy_of("a.bin")), "second!");
  EXPECT_EQ(mode_of(copy_of("a.bin")), 0600u);
  EXPECT_EQ(mode_of(suite.context.quarantine_dir), 0700u);
  // Two entries for three quarantines: the second a.bin took the place of the first copy, and no
  // temporary file stays beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(suite.context.quarantine_dir), fs::directory_iterator()), 2);
}

TEST_F(Quarantine, WhatCannotBeHeldWholeIsRefusedAtOnce) {
  fs::create_directory(dir / "folder");
  // One byte of data in a file of 1 TiB: it takes almost no disk space, yet its full size is far
  // too much to hold.
  testing::write_sparse(dir / "huge", off_t(1) << 40, {{0, "x"}});
  const auto started = std::chrono::steady_clock::now();
  // /dev/zero never ends, and files under /proc report a size of zero whatever they yield, so a
  // reported size alone cannot decide what can be held.
  for (const fs::path& path : {dir / "folder", dir / "missing", dir / "huge", fs::path("/dev/zero"),
                               fs::path("/proc/self/pagemap"), fs::path("/proc/self/environ")}) {
    EXPECT_EQ(text_of(quarantine(path)), "error: cannot read file") << path;
  }
  // The time limit shows that the huge and endless files are turned down without being read
  // through.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(list(), R"({"items":[]})");
  // The quarantine folder is not made until there is something to put in it.
  EXPECT_FALSE(fs::exists(suite.context.quarantine_dir));
}

TEST_F(Quarantine, TheCopyReplacesALinkAtItsNameAndIsNotWrittenThroughALinkedFolder) {
  write_file(dir / "target", "untouched");
  write_file(dir / "x", "held");
  fs::create_directories(suite.context.quarantine_dir);
  // A link already stands where the copy will go; writing through it would overwrite the target.
  fs::create_symlink(dir / "target", copy_of("x"));
  ASSERT_TRUE(quarantine(dir / "x"));
  EXPECT_FALSE(fs::is_symlink(copy_of("x")));
  EXPECT_EQ(read_file(copy_of("x")), "held");
  EXPECT_EQ(read_file(dir / "target"), "untouched");

  fs::create_directory(dir / "elsewhere");
  const SuiteApp linked({testing::security_panel, dir / "linked", "https://127.0.0.1:9/clamav"});
  // By the time the second suite quarantines, its folder is a link. The command still succeeds
  // because the record holds the content; just the copy is left out.
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  EXPECT_TRUE(linked.invoke("av_quarantine", {{"path", (dir / "x").string()}}));
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST_F(Quarantine, AFolderOfAnotherUserGetsNoCopy) {
  if (!orvik::testing::running_as_root()) GTEST_SKIP() << "only root can give a folder to another user";
  write_file(dir / "x", "held");
  fs::create_directories(suite.context.quarantine_dir);
  // The folder now belongs to someone other than the running user, so no copy may be put there,
  // though the quarantine itself still succeeds.
  ASSERT_EQ(chown(suite.context.quarantine_dir.c_str(), 65534, 65534), 0);
  EXPECT_TRUE(quarantine(dir / "x"));
  EXPECT_TRUE(fs::is_empty(suite.context.quarantine_dir));
}

TEST_F(Quarantine, RestoringOntoTheUnchangedFileWritesNothing) {
  write_file(dir / "same", "content");
  fs::create_symlink(dir / "same", dir / "link");
  ASSERT_TRUE(quarantine(dir / "same"));
  ASSERT_TRUE(quarantine(dir / "link"));
  // Taken after both quarantines and before both restores, so a difference could only come from
  // the restores.
  const Identity before = identity(dir / "same");
  EXPECT_EQ(text_of(restore("same")), R"({"restored":"same","to":")" + (dir / "same").string() + R"("})");
  EXPECT_EQ(text_of(restore("link")), R"({"restored":"link","to":")" + (dir / "link").string() + R"("})");
  EXPECT_EQ(identity(dir / "same"), before);
  // The held bytes equal what the link leads to, so the link is left in place and not replaced by
  // a regular file.
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(list(), R"({"items":[]})");
  // The successful restore dropped the record, so the same name cannot be restored twice.
  EXPECT_EQ(text_of(restore("same")), "error: not quarantined");
}

TEST_F(Quarantine, RestoringReplacesAChangedFileButNotALinksTarget) {
  write_file(dir / "changed", "held bytes");
  write_file(dir / "target", "held too");
  fs::create_symlink(dir / "target", dir / "link");
  ASSERT_TRUE(quarantine(dir / "changed"));
  ASSERT_TRUE(quarantine(dir / "link"));
  // The new content is longer than the held ten bytes, so writing over it without cutting the file
  // would leave a tail behind.
  write_file(dir / "changed", "something else, longer");
  write_file(dir / "target", "changed target");
  ASSERT_TRUE(restore("changed"));
  ASSERT_TRUE(restore("link"));
  EXPECT_EQ(read_file(dir / "changed"), "held bytes");
  // The restore replaces the link at the original path with a regular file; the file it pointed to
  // keeps its newer content.
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(read_file(dir / "link"), "held too");
  EXPECT_EQ(read_file(dir / "target"), "changed target");
}

TEST_F(Quarantine, ARemovedFileComesBackWithItsModeAndSetIdBitsAreDropped) {
  write_file(dir / "private", "secret");
  fs::permissions(dir / "private", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(quarantine(dir / "private"));
  fs::remove(dir / "private");
  // With this mask a file created with 0666 would end up as 0644, so the 0600 below has to come
  // from the mode recorded at quarantine.
  const mode_t umask_before = umask(022);
  // EXPECT and not ASSERT: an early return here would leave the changed umask in force for the
  // whole process.
  EXPECT_TRUE(restore("private"));
  umask(umask_before);
  EXPECT_EQ(mode_of(dir / "private"), 0600u);
  EXPECT_EQ(read_file(dir / "private"), "secret");

  if (!orvik::testing::running_as_root()) return;
  write_file(dir / "tool", "held");
  ASSERT_TRUE(quarantine(dir / "tool"));
  write_file(dir / "tool", "changed");
  // The mode is set after the write, because writing to a file can clear its set-user-ID bit. The
  // restore must then turn 04755 into 0755.
  ASSERT_EQ(chmod((dir / "tool").c_str(), 04755), 0);
  EXPECT_TRUE(restore("tool"));
  EXPECT_EQ(mode_of(dir / "tool"), 0755u);
}

TEST_F(Quarantine, AFailedRestoreKeepsTheRecordAndLeavesNothingBehind) {
  fs::create_directories(dir / "gone");
  write_file(dir / "gone" / "f", "held");
  fs::create_directories(dir / "shut");
  write_file(dir / "shut" / "g", "held");
  ASSERT_TRUE(quarantine(dir / "gone" / "f"));
  ASSERT_TRUE(quarantine(dir / "shut" / "g"));
  // With the folder gone the restore has to fail, and it must not create the folder again.
  fs::remove_all(dir / "gone");
  EXPECT_EQ(text_of(restore("f")), "error: cannot restore");
  EXPECT_FALSE(fs::exists(dir / "gone"));

  // Without this change the restore would find equal content and succeed without writing.
  write_file(dir / "shut" / "g", "changed");
  orvik::testing::run_without_dac([&] {
    // Without write permission on the folder its files can still be read, but no entry can be
    // added or replaced. Root would pass over this, hence run_without_dac.
    fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(text_of(restore("g")), "error: cannot restore");
    EXPECT_EQ(read_file(dir / "shut" / "g"), "changed");
    // One entry means that the failed attempt left no temporary file beside g.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shut"), fs::directory_iterator()), 1);
    EXPECT_NE(list().find(R"("name":"g")"), std::string::npos);
  });
  // The failed restore kept the record, so it can still be deleted; after that, delete and restore
  // both answer as for a name that was never held.
  EXPECT_NE(list().find(R"("name":"f")"), std::string::npos);
  EXPECT_EQ(text_of(suite.invoke("av_quarantine_delete", {{"name", "f"}})), R"({"deleted":"f"})");
  EXPECT_EQ(text_of(suite.invoke("av_quarantine_delete", {{"name", "f"}})), "error: not quarantined");
  EXPECT_EQ(text_of(restore("f")), "error: not quarantined");
  EXPECT_EQ(text_of(restore("never")), "error: not quarantined");
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator gives entries in no set order, so they are sorted before being compared.
  std::ranges::sort(names);
  return names;
}

TEST_F(Quarantine, UnderAFileSizeLimitEveryRecordStaysAndNothingHalfWrittenIsLeft) {
  write_file(dir / "small", "fits");
  write_file(dir / "big", std::string(64 * 1024, 'b'));
  // The limit of 4096 bytes lets the 4 bytes of small through but not the 65536 bytes of big.
  orvik::testing::run_under_file_size_limit(4096, [&] {
    ASSERT_TRUE(quarantine(dir / "small"));
    // The content is held though its copy cannot be written.
    EXPECT_EQ(text_of(quarantine(dir / "big")),
              R"({"original":")" + (dir / "big").string() + R"(","quarantined":"big","size":65536})");
    EXPECT_EQ(names_in(suite.context.quarantine_dir), std::vector<std::string>{"small"});
    // Seven bytes fit under the limit, so this write works, while putting the held 65536 bytes
    // back cannot.
    write_file(dir / "big", "changed");
    EXPECT_EQ(text_of(restore("big")), "error: cannot restore");
    EXPECT_EQ(read_file(dir / "big"), "changed");
    // Nothing but the two originals: the part written before the limit was hit has been removed.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"big", "small"}));
    EXPECT_EQ(list(), R"({"items":[{"name":"big","original":")" + (dir / "big").string() +
                          R"(","size":65536},{"name":"small","original":")" + (dir / "small").string() +
                          R"(","size":4}]})");
  });
}

// The original's folder belongs to a second user, who swaps it for another between quarantine
// and restore: the restore must not plant the held bytes in someone else's folder.
TEST_F(Quarantine, ARestoreWritesOnlyIntoTheFolderTheFileWasQuarantinedFrom) {
  fs::create_directories(dir / "home" / "theirs");
  write_file(dir / "home" / "theirs" / "f", "held");
  ASSERT_TRUE(quarantine(dir / "home" / "theirs" / "f"));
  // A rename keeps the folder's inode, so the true folder lives on under another name while others
  // stand at its path.
  fs::rename(dir / "home", dir / "home-was");
  fs::create_directories(dir / "other-home" / "theirs");
  fs::create_directories(dir / "other");

  // One way of putting a wrong folder at the recorded path, with the place where the held bytes
  // would land if the restore followed it.
  struct Swap {
    std::string what;
    std::function<void()> plant;
    fs::path watched;  // must stay empty
  };
  const Swap swaps[] = {
      {"the folder is a link",
       [&] {
         fs::create_directory(dir / "home");
         fs::create_directory_symlink(dir / "other", dir / "home" / "theirs");
       },
       dir / "other"},
      {"a folder above it is a link", [&] { fs::create_directory_symlink(dir / "other-home", dir / "home"); },
       dir / "other-home" / "theirs"},
      {"another folder stands at its path", [&] { fs::create_directories(dir / "home" / "theirs"); },
       dir / "home" / "theirs"},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.what);
    swap.plant();
    EXPECT_EQ(text_of(restore("f")), "error: cannot restore");
    EXPECT_TRUE(fs::is_empty(swap.watched));
    EXPECT_NE(list().find(R"("name":"f")"), std::string::npos);
    // Frees the name for the next swap. remove_all deletes links without following them, so the
    // folders they lead to remain.
    fs::remove_all(dir / "home");
  }

  // The same folder is back at its path and the restore works, whereas a new folder with the same
  // path was refused above.
  fs::rename(dir / "home-was", dir / "home");
  write_file(dir / "home" / "theirs" / "f", "changed");
  EXPECT_TRUE(restore("f"));
  EXPECT_EQ(read_file(dir / "home" / "theirs" / "f"), "held");
}

TEST_F(Quarantine, ARelativeOriginalIsWrittenBackUnderTheWorkingFolderOfTheRestore) {
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  write_file(dir / "first" / "r", "held");
  {
    // Lasts to the end of the block, so the file is quarantined from first and restored while
    // second is the working folder.
    const testing::ScopedWorkingFolder here(dir / "first");
    ASSERT_EQ(text_of(quarantine("r")), R"({"original":"r","quarantined":"r","size":4})");
  }
  const testing::ScopedWorkingFolder there(dir / "second");
  EXPECT_EQ(text_of(restore("r")), R"({"restored":"r","to":"r"})");
  // The record keeps just "r", which is resolved anew at restore; here the folder may differ from
  // the one the file came from.
  EXPECT_EQ(read_file(dir / "second" / "r"), "held");
}

}  // namespace
}  // namespace orvik::security_suite
