#include "shared_signin/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "private_folder.h"

namespace orvik::shared_signin {
namespace {

using FileIdentity = DeviceLock::FileIdentity;

// Threads of one process take stale locks over one at a time, so that two of them never judge the
// same file stale and each delete the other's fresh lock.
std::mutex takeover_mutex;

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_mtim}; }

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

std::optional<FileIdentity> identity_at(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return identity_of(info);
}

std::chrono::nanoseconds since_1970(const struct timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Older than the limit, or further than the limit in the future: a lock left by a crashed holder
// must not block the suite after the clock has been set back. Exactly the limit is still fresh.
bool is_stale(const FileIdentity& lock) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  auto age = since_1970(now) - since_1970(lock.modified);
  return age > device_lock_stale_after || -age > device_lock_stale_after;
}

// Deletes the lock at `path` only while it is still the file judged stale.
bool delete_if_unchanged(const std::filesystem::path& path, const FileIdentity& judged) {
  std::lock_guard guard(takeover_mutex);
  auto current = identity_at(path);
  if (!current || !same_file(*current, judged)) return false;
  return unlink(path.c_str()) == 0;
}

enum class Attempt { taken, exists, failed };

struct AttemptResult {
  Attempt outcome;
  FileIdentity identity;
  std::string error;
};

AttemptResult try_create(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return {Attempt::exists, {}, {}};
    return {Attempt::failed, {}, platform::last_os_error()};
  }
  // The holder's id is for people looking at the folder; a failed write does not matter.
  std::string pid_line = std::to_string(getpid()) + "\n";
  [[maybe_unused]] auto written = write(fd, pid_line.data(), pid_line.size());
  struct stat info {};
  FileIdentity identity = fstat(fd, &info) == 0 ? identity_of(info) : FileIdentity{};
  close(fd);
  return {Attempt::taken, identity, {}};
}

}  // namespace

DeviceLock::DeviceLock(std::filesystem::path path, FileIdentity identity)
    : path_(std::move(path)), armed_(true), identity_(identity) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), armed_(std::exchange(other.armed_, false)), identity_(other.identity_) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    armed_ = std::exchange(other.armed_, false);
    identity_ = other.identity_;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release(); }

void DeviceLock::release() {
  if (!armed_) return;
  armed_ = false;
  // A waiter may have taken our lock over as stale; its file is not ours to delete.
  auto current = identity_at(path_);
  if (current && same_file(*current, identity_)) unlink(path_.c_str());
}

std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::filesystem::path& folder,
                                                           std::chrono::milliseconds timeout) {
  if (auto made = make_signin_dir(folder); !made) {
    return std::unexpected(LockFailure{LockFailure::Kind::error, made.error()});
  }
  auto start = std::chrono::steady_clock::now();
  std::filesystem::path path = folder / device_lock_name;
  for (;;) {
    AttemptResult attempt = try_create(path);
    if (attempt.outcome == Attempt::taken) return DeviceLock(path, attempt.identity);
    if (attempt.outcome == Attempt::failed) {
      return std::unexpected(LockFailure{LockFailure::Kind::error, std::move(attempt.error)});
    }
    auto existing = identity_at(path);
    if (existing && is_stale(*existing) && delete_if_unchanged(path, *existing)) continue;
    if (std::chrono::steady_clock::now() - start >= timeout) {
      return std::unexpected(LockFailure{LockFailure::Kind::busy, {}});
    }
    std::this_thread::sleep_for(device_lock_retry_pause);
  }
}

}  // namespace orvik::shared_signin
