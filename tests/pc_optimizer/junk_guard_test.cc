// What the clean must leave alone: entries that running processes hold, other users' entries,
// folders it may not use, and anything a move could only reach by copying or replacing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>

#include "junk_folders.h"
#include "optimizer_app.h"
#include "pc_optimizer/junk_clean.h"
#include "pc_optimizer/junk_scan.h"
#include "platform/process.h"
#include "platform/unique_fd.h"
#include "support/no_dac.h"

namespace orvik::pc_optimizer::testing {
namespace {

using orvik::testing::eventually;
using orvik::testing::read_file;
using orvik::testing::running_as_root;
using orvik::testing::write_file;

constexpr long overlayfs_magic = 0x794c7630;

// A child that sleeps until the test ends it by its pid.
struct Sleeper {
  // A failed start leaves pid at -1, which fails the expectation here and is what the destructor
  // tests for.
  explicit Sleeper(std::vector<std::string> args,
                   const platform::ProcessOptions& options = {.out = platform::Output::discard})
      : pid(platform::start_detached(args.front(), std::span(args).subspan(1), options).value_or(-1)) {
    EXPECT_GT(pid, 0);
  }
  ~Sleeper() {
    // The test for a positive pid matters: kill with -1 would signal every process this user may
    // signal.
    if (pid > 0) kill(pid, SIGTERM);
  }
  // Waits until the child's /proc `link` leads to `target`.
  bool shows(const char* link, const fs::path& target) const {
    // The child opens its files and changes folder on its own time, so a test calls this before it
    // counts on the entry being held. The target is made canonical because /proc gives the
    // resolved path, while the test folder may be reached through a link.
    const fs::path proc_link = "/proc/" + std::to_string(pid) + "/" + link;
    return eventually([&] {
      std::error_code error;
      return fs::read_symlink(proc_link, error) == fs::canonical(target);
    });
  }
  int pid;
};

// Two kinds of hold are tried: an open descriptor and a working folder. held-too.log stays
// although nobody opened it by that name, because it is a hard link to the same file. in-use stays
// because the process sits in a folder below it. That leaves free.log and the folder free, hence
// two cleaned entries.
TEST(JunkClean, WhatRunningProcessesHoldStaysWhileAFreeEntryMoves) {
  JunkFolders f;
  const fs::path held = f.file(f.logs / "held.log");
  fs::create_hard_link(held, f.logs / "held-too.log");
  f.file(f.logs / "free.log");
  fs::create_directories(f.cache / "in-use" / "deeper");
  fs::create_directory(f.cache / "free");

  // The words after the script become $0 and $1, so the path needs no quoting inside it. exec puts
  // sleep in the shell's place, so the pid known here is the one that holds the file as descriptor
  // 0.
  const Sleeper reader({"sh", "-c", "exec sleep 600 <\"$1\"", "sh", held.native()});
  const Sleeper dweller({"sleep", "600"}, {.out = platform::Output::discard,
                                           .working_dir = (f.cache / "in-use" / "deeper").native()});
  ASSERT_TRUE(reader.shows("fd/0", held));
  ASSERT_TRUE(dweller.shows("cwd", f.cache / "in-use" / "deeper"));

  EXPECT_EQ(f.cleaned_lines(OptimizerApp().answer("opt_clean")).size(), 2u);
  EXPECT_EQ(f.tree(), (std::vector<std::string>{"home/.cache/in-use/", "home/.cache/in-use/deeper/",
                                                "logs/held-too.log", "logs/held.log", "recycle/free.log",
                                                "recycle/free/"}));
}

// The holder is the test process itself, so the clean has to count its own process too. The
// newline in the name matters because maps writes it as an escape, and the path has to be decoded
// before it can match.
TEST(JunkClean, AFileMappedWithItsDescriptorClosedStays) {
  JunkFolders f;
  struct statfs where {};
  ASSERT_EQ(statfs(f.logs.c_str(), &where), 0);
  if (where.f_type == overlayfs_magic)
    GTEST_SKIP() << "overlayfs may name the underlying file in maps, so a mapping there is not matched";
  const fs::path mapped = f.file(f.logs / "map\nped.log", 4096);
  f.file(f.logs / "free.log");
  void* view = nullptr;
  {
    // The descriptor closes at the end of this block while the mapping lives on, so from then on
    // only maps shows that the file is in use.
    const platform::UniqueFd fd(open(mapped.c_str(), O_RDONLY | O_CLOEXEC));
    view = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd.get(), 0);
    ASSERT_NE(view, MAP_FAILED);
  }
  // The clean has to run before munmap, or nothing would hold the file any more.
  const Json cleaned = OptimizerApp().answer("opt_clean");
  munmap(view, 4096);
  EXPECT_EQ(f.cleaned_lines(cleaned), std::vector<std::string>{"~/logs/free.log -> ~/recycle/free.log"});
  EXPECT_TRUE(fs::exists(mapped));
}

// The number goes before the extension and counts up from 2: with a.log taken, the first clean
// gives "a (2).log", and with both taken the second gives "a (3).log". The contents are read back
// at the end to show that no earlier file was replaced.
TEST(JunkClean, ATakenNameIsNumberedAgainOnTheNextClean) {
  JunkFolders f;
  write_file(f.recycle / "a.log", "old");
  const OptimizerApp app;
  write_file(f.logs / "a.log", "first");
  // Compares the whole text, which also fixes the key order: moved_to comes before name.
  EXPECT_EQ(to_json_text(app.answer("opt_clean")), R"({"cleaned":[{"moved_to":")" + f.recycle.native() +
                                                       R"(/a (2).log","name":")" + f.logs.native() +
                                                       R"(/a.log"}]})");
  write_file(f.logs / "a.log", "second");
  EXPECT_EQ(f.cleaned_lines(app.answer("opt_clean")),
            std::vector<std::string>{"~/logs/a.log -> ~/recycle/a (3).log"});
  EXPECT_EQ(read_file(f.recycle / "a.log"), "old");
  EXPECT_EQ(read_file(f.recycle / "a (2).log"), "first");
  EXPECT_EQ(read_file(f.recycle / "a (3).log"), "second");
  EXPECT_FALSE(fs::exists(f.logs / "a.log"));
}

// A rename cannot cross devices and nothing is copied instead.
TEST(JunkClean, ARecycleFolderOnAnotherDeviceTakesNothing) {
  JunkFolders f;
  struct stat shm {
  }, tmp{};
  if (stat("/dev/shm", &shm) != 0 || stat(f.tmp.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "/dev/shm is not another device here";
  std::string recycle = "/dev/shm/orvik-recycle-XXXXXX";
  // mkdtemp writes the final name over the X's in place, so recycle holds the real path from here
  // on.
  ASSERT_NE(mkdtemp(recycle.data()), nullptr);
  f.env.set("RECYCLE_BIN", recycle);
  f.file(f.tmp / "a.tmp");
  const Json cleaned = OptimizerApp().answer("opt_clean");
  // This folder lies outside the fixture's root, so the test has to delete it itself, and must
  // note whether it was empty before doing so.
  const bool recycle_empty = fs::is_empty(recycle);
  fs::remove_all(recycle);
  EXPECT_EQ(to_json_text(cleaned), R"({"cleaned":[]})");
  EXPECT_TRUE(recycle_empty);
  EXPECT_EQ(f.tree(), std::vector<std::string>{"tmp/a.tmp"});
}

// One app serves all the steps while RECYCLE_BIN changes between them, so each clean has to go by
// the variable's current value. The scan and the final tree show that the other user's file and
// folder are neither listed nor moved.
TEST(JunkClean, AsRootOtherUsersEntriesAndRecycleFolderAreNotTaken) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to give entries to another user";
  JunkFolders f;
  const fs::path theirs_file = f.file(f.logs / "theirs.log");
  fs::create_directory(f.cache / "theirs");
  for (const fs::path& path : {theirs_file, f.cache / "theirs"})
    ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0);
  f.file(f.logs / "mine.log", 2);
  const OptimizerApp app;
  EXPECT_EQ(f.scan_lines(app.answer("opt_scan_junk")), std::vector<std::string>{"log ~/logs/mine.log 2"});

  const fs::path their_recycle = f.root / "their-recycle";
  fs::create_directory(their_recycle);
  ASSERT_EQ(chown(their_recycle.c_str(), other_user, other_user), 0);
  f.env.set("RECYCLE_BIN", their_recycle.native());
  // mine.log could be moved at this point, so the empty answer comes from the owner of the recycle
  // folder alone.
  EXPECT_EQ(to_json_text(app.answer("opt_clean")), R"({"cleaned":[]})");

  // The counterpart: with the user's own recycle folder back, the same file moves, so the refusal
  // before was not due to the file.
  f.env.set("RECYCLE_BIN", f.recycle.native());
  EXPECT_EQ(f.cleaned_lines(app.answer("opt_clean")),
            std::vector<std::string>{"~/logs/mine.log -> ~/recycle/mine.log"});
  EXPECT_EQ(f.tree(), (std::vector<std::string>{"home/.cache/theirs/", "logs/theirs.log", "recycle/mine.log",
                                                "their-recycle/"}));
}

// As any user (root without its DAC capabilities): a source that cannot be listed gives nothing,
// and a recycle folder that cannot be written takes nothing.
TEST(JunkClean, FoldersTheUserMayNotUseGiveAndTakeNothing) {
  JunkFolders f;
  f.file(f.logs / "a.log");
  f.file(f.tmp / "t.tmp");
  orvik::testing::run_without_dac([&] {
    // With no rights at all the folder cannot be listed, and a.log drops out of the scan while
    // t.tmp from the next source is still reported.
    fs::permissions(f.logs, fs::perms::none);
    EXPECT_EQ(scan_junk().text(),
              R"({"junk":[{"name":")" + f.tmp.native() + R"(/t.tmp","size":1,"type":"temp"}]})");
    // Read and execute still let the folder be opened and searched; only the write right that a
    // rename into it needs is gone.
    fs::permissions(f.recycle, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(to_json_text(clean_junk()), R"({"cleaned":[]})");
    fs::permissions(f.recycle, fs::perms::owner_all);
    EXPECT_EQ(f.cleaned_lines(clean_junk()), std::vector<std::string>{"~/tmp/t.tmp -> ~/recycle/t.tmp"});
    // Given back so that the check after the lambda can look inside the folder for a.log.
    fs::permissions(f.logs, fs::perms::owner_all);
  });
  EXPECT_TRUE(fs::exists(f.logs / "a.log"));
}

}  // namespace
}  // namespace orvik::pc_optimizer::testing
