// The device lock "device.lock": a file in the sign-in folder that serialises, across all
// processes of the suite, every change of the shared sign-in record. The lock is held exactly as
// long as the file exists; a file older than 20 s (or more than 20 s in the future) is stale and
// is taken over without asking its holder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <expected>
#include <filesystem>
#include <string>

namespace orvik::shared_signin {

inline constexpr const char* device_lock_name = "device.lock";
inline constexpr std::chrono::seconds device_lock_stale_after{20};
inline constexpr std::chrono::milliseconds device_lock_retry_pause{40};

// Why the lock was not taken. Callers treat both kinds alike, as busy.
struct LockFailure {
  enum class Kind { busy, error };
  Kind kind;
  std::string text;  // the operating system's text for `error`; empty for `busy`
};

// A taken lock. Move-only; dropping it releases the lock by deleting the file, but only while
// the file is still the one this guard created (a waiter may have taken a stale lock over).
class DeviceLock {
 public:
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const { return path_; }
  bool armed() const { return armed_; }

  // What identifies the created file on disk.
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
  };

 private:
  friend std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::filesystem::path&,
                                                                    std::chrono::milliseconds);
  DeviceLock(std::filesystem::path path, FileIdentity identity);
  void release();

  std::filesystem::path path_;
  bool armed_ = false;
  FileIdentity identity_;
};

// Creates `folder` when missing and takes the lock in it, trying about every 40 ms until
// `timeout` has passed (then busy). Not re-entrant: a holder that asks again waits out the
// time-out. Blocks the calling thread.
std::expected<DeviceLock, LockFailure> acquire_device_lock(const std::filesystem::path& folder,
                                                           std::chrono::milliseconds timeout);

}  // namespace orvik::shared_signin
