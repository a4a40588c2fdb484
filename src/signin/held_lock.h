// The device lock as the sign-in work holds it: with the one deadline that the requests and the
// credential-store calls under it share.
#pragma once

#include <chrono>
#include <expected>
#include <optional>

#include "shared_signin/device_lock.h"
#include "shared_signin/signin_context.h"
#include "signin/signin_options.h"

namespace orvik::signin {

class HeldLock {
 public:
  // Takes the lock in the context's folder within its time-out and sets the context's client to
  // stop at the deadline. None when the lock was not taken (busy or an error: callers treat both
  // alike).
  static std::expected<HeldLock, shared_signin::LockFailure> take(shared_signin::SigninContext& context,
                                                                  const SigninOptions& options);

  // Whether a credential-store call may still start.
  bool before_deadline() const { return std::chrono::steady_clock::now() < deadline_; }

  // Deletes the lock file now rather than when the guard is dropped.
  void release() { lock_.reset(); }

 private:
  HeldLock(shared_signin::DeviceLock lock, std::chrono::steady_clock::time_point deadline)
      : lock_(std::move(lock)), deadline_(deadline) {}

  std::optional<shared_signin::DeviceLock> lock_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace orvik::signin
