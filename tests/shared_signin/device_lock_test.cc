// The device lock: takeover of stale files (aged with utimensat), waiting, release of only the
// guard's own file, and exclusion across threads and processes.
#include "shared_signin/device_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/temp_folder.h"
#include "support/fake_programs.h"

namespace orvik::shared_signin {
namespace {

using namespace std::chrono_literals;
using orvik::testing::read_file;
using platform::testing::TempFolder;
using Clock = std::chrono::steady_clock;

// Sets the file's last-write time `offset` away from now (negative: in the past).
void set_modified(const std::filesystem::path& file, std::chrono::seconds offset) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct timespec times[2] = {now, now};
  // Index 1 holds the last-write time and index 0 the access time, so the offset moves just the
  // write time. An offset of -21 makes the file 21 seconds old without any waiting.
  times[1].tv_sec += offset.count();
  // A fatal assertion returns from this helper alone; the failure is recorded, but the calling
  // test runs on.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A lock file left by some other holder.
std::filesystem::path plant_lock(const std::filesystem::path& folder, std::chrono::seconds offset) {
  auto file = folder / device_lock_name;
  // The stream is a temporary, so the file is written and closed by the end of this statement.
  // Were it still open, a later flush would undo the write time set next.
  std::ofstream(file) << "999999\n";
  set_modified(file, offset);
  return file;
}

// Gives 0 when the name can't be examined. lstat doesn't follow a symbolic link, so a link would
// give its own inode.
ino_t inode_of(const std::filesystem::path& file) {
  struct stat info {};
  return lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(DeviceLock, TakesAFreeLockAndWritesItsId) {
  TempFolder parent;
  // Neither level exists yet, so the call has to create both before it can place the lock file.
  auto folder = parent.path() / "missing" / "signin";
  auto start = Clock::now();
  auto lock = acquire_device_lock(folder, 3s);
  ASSERT_TRUE(lock) << lock.error().text;
  // Finishing within one retry pause shows that the first attempt took the lock, with no sleep
  // between attempts.
  EXPECT_LT(Clock::now() - start, device_lock_retry_pause);
  EXPECT_TRUE(lock->armed());
  EXPECT_EQ(lock->path(), folder / device_lock_name);
  EXPECT_EQ(read_file(lock->path()), std::to_string(getpid()) + "\n");
}

TEST(DeviceLock, StaleFilesAreTakenAtOnceAndFreshOnesWaitedFor) {
  struct Case {
    std::chrono::seconds offset;
    bool taken_at_once;
  };
  // Age counts in both directions: 21 s in the future is as stale as 21 s in the past, and 19 s
  // either way is fresh. The gap to the limit absorbs the time the test itself takes: the -19 s
  // file is about 19.2 s old when the 200 ms wait ends and must still count as fresh.
  const Case cases[] = {{-21s, true}, {21s, true}, {-19s, false}, {19s, false}, {0s, false}};
  for (const Case& c : cases) {
    TempFolder folder;
    auto planted = plant_lock(folder.path(), c.offset);
    auto start = Clock::now();
    auto lock = acquire_device_lock(folder.path(), 200ms);
    auto waited = Clock::now() - start;
    if (c.taken_at_once) {
      ASSERT_TRUE(lock) << c.offset.count();
      EXPECT_LT(waited, device_lock_retry_pause) << "no pause for a stale lock, offset " << c.offset.count();
      EXPECT_EQ(read_file(planted), std::to_string(getpid()) + "\n");
    } else {
      ASSERT_FALSE(lock) << c.offset.count();
      EXPECT_EQ(lock.error().kind, LockFailure::Kind::busy);
      EXPECT_GE(waited, 200ms);
      EXPECT_EQ(read_file(planted), "999999\n") << "a fresh lock is left alone";
    }
  }
}

TEST(DeviceLock, BusyAfterTheTimeOutWhileAnotherHolderKeepsItFresh) {
  TempFolder folder;
  // Left alone, this file would reach 19 + 3 = 22 s during the wait and be taken as stale, so the
  // busy result depends on the holder's touches.
  auto planted = plant_lock(folder.path(), -19s);
  std::atomic<bool> holding = true;
  std::thread holder([&] {
    while (holding) {
      // A null times argument sets both file times to the present.
      utimensat(AT_FDCWD, planted.c_str(), nullptr, 0);
      std::this_thread::sleep_for(100ms);
    }
  });
  auto start = Clock::now();
  auto lock = acquire_device_lock(folder.path(), 3s);
  auto waited = Clock::now() - start;
  // The holder is stopped and joined before the first fatal assertion: returning with a joinable
  // std::thread would end the whole program, and the thread uses locals of this test by reference.
  holding = false;
  holder.join();
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::busy);
  EXPECT_TRUE(lock.error().text.empty());
  EXPECT_GE(waited, 3s);
  // The upper bound allows for one last pause begun just before the time-out, plus 250 ms for
  // scheduling.
  EXPECT_LT(waited, 3s + device_lock_retry_pause + 250ms);
  EXPECT_EQ(read_file(planted), "999999\n");
}

TEST(DeviceLock, DroppingDeletesTheFileAndTheNextCallerTakesItAtOnce) {
  TempFolder folder;
  {
    auto first = acquire_device_lock(folder.path(), 3s);
    ASSERT_TRUE(first);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / device_lock_name));
  auto start = Clock::now();
  // The guard is a temporary here and is dropped again before the time is checked.
  ASSERT_TRUE(acquire_device_lock(folder.path(), 3s));
  EXPECT_LT(Clock::now() - start, device_lock_retry_pause);
}

TEST(DeviceLock, ReleaseLeavesAFileThatIsNotItsOwn) {
  TempFolder folder;
  auto file = folder.path() / device_lock_name;

  // Replaced by someone else while held.
  {
    auto lock = acquire_device_lock(folder.path(), 3s);
    ASSERT_TRUE(lock);
    // From here the name leads to a file the guard didn't make, so dropping the guard at the
    // closing brace must leave it in place.
    std::filesystem::remove(file);
    std::ofstream(file) << "other\n";
  }
  EXPECT_EQ(read_file(file), "other\n");
  std::filesystem::remove(file);

  // Held past the stale limit and taken over by a waiter, which may well reuse the inode.
  auto first = acquire_device_lock(folder.path(), 3s);
  ASSERT_TRUE(first);
  ino_t first_inode = inode_of(file);
  set_modified(file, -21s);
  // Both guards belong to this process and write the same id, and the inode may match too, so
  // neither the text nor the inode is sure to tell the two lock files apart.
  auto second = acquire_device_lock(folder.path(), 3s);
  ASSERT_TRUE(second);
  SCOPED_TRACE(inode_of(file) == first_inode ? "inode reused" : "new inode");
  { auto dropped = std::move(*first); }
  // The moved-to local was destroyed at its closing brace, so the first guard's release has
  // already run by now.
  EXPECT_TRUE(std::filesystem::exists(file)) << "the first holder deleted the second holder's lock";
  { auto dropped = std::move(*second); }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DeviceLock, ThreadsOfOneProcessWaitForEachOther) {
  TempFolder folder;
  auto held = acquire_device_lock(folder.path(), 3s);
  ASSERT_TRUE(held);

  // Not re-entrant: the holder itself waits out the time-out.
  auto again = acquire_device_lock(folder.path(), 100ms);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, LockFailure::Kind::busy);

  std::atomic<bool> released = false;
  std::atomic<bool> taken_after_release = false;
  std::thread waiter([&] {
    auto lock = acquire_device_lock(folder.path(), 3s);
    // The flag is read after the call returns, so a failed attempt and a lock handed out too early
    // both leave the result false.
    taken_after_release = lock.has_value() && released.load();
  });
  std::this_thread::sleep_for(300ms);
  // Set before the guard is dropped; the other way round, the waiter could take the lock and still
  // read false.
  released = true;
  { auto dropped = std::move(*held); }
  waiter.join();
  EXPECT_TRUE(taken_after_release);
}

TEST(DeviceLock, FolderThatCannotBeMadeIsAnErrorAtOnce) {
  TempFolder parent;
  // A plain file stands where a folder is needed, so the folder can't be created, not even by
  // root.
  std::ofstream(parent.path() / "file") << "x";
  auto start = Clock::now();
  auto lock = acquire_device_lock(parent.path() / "file" / "signin", 3s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::error);
  EXPECT_NE(lock.error().text.find("(os error"), std::string::npos) << lock.error().text;
  EXPECT_LT(Clock::now() - start, 1s);
}

// Runs `body` in a child process and gives its exit code.
template <class Body>
int in_child(Body body, pid_t* pid_out = nullptr) {
  // The child works on a copy of this memory, so changes it makes to captured variables don't
  // reach the parent. Results have to travel by exit code, pipe or shared mapping.
  pid_t pid = fork();
  // `body` returns first, which destroys its locals, a held guard included. _exit then skips exit
  // handlers and static destructors, so the child doesn't run the parent's clean-up.
  if (pid == 0) _exit(body());
  // With `pid_out` the call doesn't wait: the 0 it gives is no exit code, and the caller must call
  // waitpid itself.
  if (pid_out) {
    *pid_out = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and counts as 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(DeviceLock, StaleLockOfAnotherProcessIsTakenOver) {
  TempFolder folder;
  auto file = folder.path() / device_lock_name;
  // `taken` brings the child's answer to the parent and `go_on` holds the child back until the
  // takeover is done. In each pair index 0 is read and index 1 written.
  int taken[2];
  int go_on[2];
  ASSERT_EQ(pipe(taken), 0);
  ASSERT_EQ(pipe(go_on), 0);
  pid_t child = -1;
  in_child(
      [&] {
        auto lock = acquire_device_lock(folder.path(), 3s);
        char byte = lock ? 'y' : 'n';
        (void)!write(taken[1], &byte, 1);
        (void)!read(go_on[0], &byte, 1);
        return lock ? 0 : 1;  // the guard is dropped on the way out
      },
      &child);
  char byte = 0;
  ASSERT_EQ(read(taken[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(read_file(file), std::to_string(child) + "\n");

  // The child is blocked on its pipe and still has its guard, so the lock changes hands under a
  // living holder.
  set_modified(file, -21s);
  auto start = Clock::now();
  auto lock = acquire_device_lock(folder.path(), 3s);
  ASSERT_TRUE(lock);
  EXPECT_LT(Clock::now() - start, device_lock_retry_pause);
  EXPECT_EQ(read_file(file), std::to_string(getpid()) + "\n");

  (void)!write(go_on[1], "x", 1);
  // The child exits after its guard is gone, so waiting for it ensures that the old release has
  // run before the file is read again.
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(file), std::to_string(getpid()) + "\n") << "the old holder's release left our lock";
  for (int fd : {taken[0], taken[1], go_on[0], go_on[1]}) close(fd);
}

TEST(DeviceLock, EightProcessesNeverHoldItTogether) {
  constexpr int processes = 8;
  constexpr int rounds = 100;
  TempFolder folder;
  // Shared by all children: how many hold the lock now, and whether two ever did.
  auto* shared = static_cast<std::atomic<int>*>(
      mmap(nullptr, 2 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  // The atomics must be set up before the first fork, so that the children share one pair and none
  // of them resets it. Ordinary variables would be copied into each child.
  new (&shared[0]) std::atomic<int>(0);
  new (&shared[1]) std::atomic<int>(0);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = -1;
    in_child(
        [&] {
          // `round` grows only after a turn with the lock. A busy time-out is simply tried again,
          // so a child that exits with 0 has had all 100 turns.
          for (int round = 0; round < rounds;) {
            auto lock = acquire_device_lock(folder.path(), 3s);
            if (!lock) {
              if (lock.error().kind != LockFailure::Kind::busy) return 2;
              continue;
            }
            // fetch_add gives the count before the addition: 0 means this process is alone,
            // anything else means an overlap. The second atomic is never set back, so a single
            // overlap among the 800 turns is kept.
            if (shared[0].fetch_add(1) != 0) shared[1] = 1;
            std::this_thread::sleep_for(200us);
            // This must come before the guard is dropped at the end of the round, or the next
            // holder could still see a 1 and report an overlap that never happened.
            shared[0].fetch_sub(1);
            ++round;
          }
          return 0;
        },
        &pid);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(shared[1].load(), 0) << "two processes held the lock at once";
  EXPECT_FALSE(std::filesystem::exists(folder.path() / device_lock_name));
  munmap(shared, 2 * sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace orvik::shared_signin
