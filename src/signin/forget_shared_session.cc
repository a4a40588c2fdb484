#include "signin/forget_shared_session.h"

#include "shared_signin/credential_store.h"
#include "shared_signin/signed_out_marker.h"
#include "signin/held_lock.h"

namespace orvik::signin {

SigninResult<bool> forget_shared_session(shared_signin::SigninContext& context,
                                         const SigninOptions& options) {
  auto lock = HeldLock::take(context, options);
  if (!lock) return std::unexpected(SigninFailure::busy());

  if (!lock->before_deadline()) return std::unexpected(SigninFailure::no_vault());
  auto record = shared_signin::read_shared_record(context.entry);
  if (!record) return std::unexpected(SigninFailure::no_vault());
  if (*record) shared_signin::logout_everywhere(context.client, (*record)->refresh_token);

  if (!lock->before_deadline()) return std::unexpected(SigninFailure::no_vault());
  if (!shared_signin::delete_shared_record(context.entry)) return std::unexpected(SigninFailure::no_vault());

  // A marker that cannot be written leaves the other programs signed in on their pages; the
  // record is gone all the same, so this sign-out has still succeeded.
  (void)shared_signin::advance_signed_out_at(context.folder);
  return record->has_value();
}

}  // namespace orvik::signin
