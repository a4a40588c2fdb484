#include "signin/held_lock.h"

namespace orvik::signin {

std::expected<HeldLock, shared_signin::LockFailure> HeldLock::take(shared_signin::SigninContext& context,
                                                                   const SigninOptions& options) {
  auto lock = shared_signin::acquire_device_lock(context.folder, context.lock_timeout);
  if (!lock) return std::unexpected(lock.error());
  // The file was made just before acquire returned, so the deadline counts from here.
  const auto deadline = std::chrono::steady_clock::now() + options.lock_work_limit;
  context.client.set_deadline(deadline);
  return HeldLock(std::move(*lock), deadline);
}

}  // namespace orvik::signin
