// Copies of sparse files: only the data is written, so the copy takes no more room than the
// source.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "file_manager_test_app.h"
#include "platform/unique_fd.h"
#include "support/sparse_file.h"

namespace orvik::file_manager {
namespace {

using namespace testing;
using platform::UniqueFd;

// The constants are off_t so that products such as 64 * MiB are already file offsets.
constexpr off_t KiB = 1024, MiB = 1024 * KiB;

using Pieces = std::vector<std::pair<off_t, std::string>>;

// One sparse file to build: `data` holds pieces as offset and bytes, and whatever they leave
// uncovered up to `length` is a hole. `what` serves as failure trace and as the source's file
// name.
struct Layout {
  const char* what;
  off_t length;
  Pieces data;
};

std::string stored(off_t bytes, char fill) { return std::string(static_cast<std::size_t>(bytes), fill); }

// The cases differ in where the holes lie. "data last" starts at 32 MiB - 8 KiB and so ends
// exactly at the length, while "data first" and "only a hole" end in a hole that must still count
// in the copy's length.
const Layout layouts[] = {
    {"data between holes", 64 * MiB, {{1 * MiB, stored(4 * KiB, 'a')}, {40 * MiB, stored(4 * KiB, 'b')}}},
    {"data first", 32 * MiB, {{0, stored(8 * KiB, 'c')}}},
    {"data last", 32 * MiB, {{32 * MiB - 8 * KiB, stored(8 * KiB, 'd')}}},
    {"only a hole", 16 * MiB, {}},
};

// A failed stat is recorded as a test failure but does not stop the test: the caller gets a zeroed
// struct, for which is_sparse answers false, as 0 < 0 does not hold.
struct stat described(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
  return info;
}

// Whether the file takes far less room than its length says.
bool is_sparse(const fs::path& file) {
  const struct stat info = described(file);
  // st_blocks counts units of 512 bytes, whatever the file system's block size. For a 64 MiB file
  // the limit is 8 MiB, far above the 16 units that 8 KiB of data need.
  return info.st_blocks * 512 < info.st_size / 8;
}

// Whether the two files hold the same bytes (read a piece at a time: they are tens of MiB).
bool same_bytes(const fs::path& one, const fs::path& other) {
  const UniqueFd a(::open(one.c_str(), O_RDONLY | O_CLOEXEC)), b(::open(other.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<char> piece_a(MiB), piece_b(MiB);
  while (true) {
    const ssize_t got_a = ::read(a.get(), piece_a.data(), piece_a.size());
    const ssize_t got_b = ::read(b.get(), piece_b.data(), piece_b.size());
    // Files of unequal length give unequal counts where the shorter one ends. Equal negative
    // counts mean that both reads failed, which must not pass for equality.
    if (got_a != got_b || got_a < 0) return false;
    if (got_a == 0) return true;
    if (std::memcmp(piece_a.data(), piece_b.data(), static_cast<std::size_t>(got_a)) != 0) return false;
  }
}

void expect_same_sparse_copy(const fs::path& source, const fs::path& copy) {
  EXPECT_EQ(described(copy).st_size, described(source).st_size);
  EXPECT_TRUE(same_bytes(copy, source)) << "the bytes differ";
  // Holes read back as zeros, so comparing bytes cannot tell a hole from written zeros; the block
  // count can.
  EXPECT_TRUE(is_sparse(copy)) << "takes " << described(copy).st_blocks * 512 << " bytes";
}

TEST(FileCopyHoles, OnlyTheDataOfASparseFileIsWritten) {
  const fs::path dir = fresh_tree();
  fs::create_directories(dir / "out");
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const fs::path source = dir / fmt::format("{}.img", layout.what);
    orvik::testing::write_sparse(source, layout.length, layout.data);
    if (!is_sparse(source)) GTEST_SKIP() << "the test folder's file system keeps no holes";
    EXPECT_EQ(text_of(fm("fm_copy", {{"sources", {source.string()}}, {"dest", (dir / "out").string()}})),
              R"({"done":1})");
    const fs::path copy = dir / "out" / source.filename();
    expect_same_sparse_copy(source, copy);
  }
}

// Runs `body` in a child with a mount namespace of its own, where a tmpfs of `size` is mounted
// at `point`; the reason when the machine allows no such mount (a container without the
// capability, user namespaces turned off).
std::optional<std::string> run_on_small_volume(const fs::path& point, const char* size,
                                               const std::function<void()>& body) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  UniqueFd reason_in(pipe_fds[0]), reason_out(pipe_fds[1]);
  // Text still buffered at the fork would exist in both processes and come out twice, since the
  // child flushes too.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return std::string("fork: ") + std::strerror(errno);
  if (child == 0) {
    reason_in = UniqueFd();
    // Ends the child, so the steps below go on only after success. The status 77 keeps a refusal
    // apart from the body's 0 or 1.
    const auto refuse = [&](const std::string& step) {
      const std::string text = step + ": " + std::strerror(errno);
      (void)platform::write_all(reason_out.get(), text);
      ::_exit(77);
    };
    if (::unshare(CLONE_NEWNS) != 0) {
      // Without the capability, a user namespace of its own gives it, mapped onto this user.
      const std::string uid_map = fmt::format("0 {} 1", ::geteuid()),
                        gid_map = fmt::format("0 {} 1", ::getegid());
      // The ids are read before this call, because geteuid and getegid give the overflow id in a
      // user namespace that has no map yet. For user 1000 the map is "0 1000 1": id 0 inside is
      // 1000 outside, for one id.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) refuse("unshare");
      // The order counts: an unprivileged process may write gid_map only after setgroups is
      // denied.
      for (const auto& [file, text] :
           {std::pair{"/proc/self/setgroups", std::string("deny")}, std::pair{"/proc/self/uid_map", uid_map},
            std::pair{"/proc/self/gid_map", gid_map}}) {
        const UniqueFd map(::open(file, O_WRONLY | O_CLOEXEC));
        if (!map || !platform::write_all(map.get(), text)) refuse(file);
      }
    }
    // Where the root mount is shared, the tmpfs would otherwise spread to the parent's mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      refuse("making the mounts private");
    const std::string options = fmt::format("size={}", size);
    if (::mount("orvik-small", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      refuse("mounting a tmpfs");
    // Closing the write end lets the parent's read finish with no reason given; it then waits for
    // the body.
    reason_out = UniqueFd();
    body();
    // _exit does not flush stdio, so failure messages printed by the body would be lost.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  // While the parent itself held a write end, the read below would never reach its end.
  reason_out = UniqueFd();
  const std::string reason = platform::read_to_end(reason_in.get()).value_or("");
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return reason;
  // Failures inside the body are recorded in the child's memory alone; the exit status carries
  // them over. A child ended by a signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the body on the small volume failed";
  return std::nullopt;
}

TEST(FileCopyHoles, ASparseFileFitsAVolumeSmallerThanItsLength) {
  const fs::path dir = fresh_tree();
  const fs::path source = dir / "disk.img", small = dir / "small";
  // 64 MiB of length must go onto a 16 MiB volume, which works only if the holes stay holes: the
  // data is 8 KiB. The source lies beside the mount point, so the tmpfs does not hide it.
  orvik::testing::write_sparse(source, 64 * MiB,
                               {{4 * MiB, stored(4 * KiB, 'e')}, {60 * MiB, stored(4 * KiB, 'f')}});
  if (!is_sparse(source)) GTEST_SKIP() << "the test folder's file system keeps no holes";
  fs::create_directories(small);
  const auto refused = run_on_small_volume(small, "16m", [&] {
    ASSERT_EQ(text_of(fm("fm_copy", {{"sources", {source.string()}}, {"dest", small.string()}})),
              R"({"done":1})");
    expect_same_sparse_copy(source, small / "disk.img");
  });
  if (refused) GTEST_SKIP() << "no 16 MiB volume to copy onto: " << *refused;
}

}  // namespace
}  // namespace orvik::file_manager
