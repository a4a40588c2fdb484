/*
 * Turns the stored shared record into a start address that is already signed in, falling back to
 * the plain start address on any failure. The public function checks the switch, seeds the
 * sign-out time and calls hand_off, which does its work in a fixed order under the device lock:
 * read, refresh, store, mint. Each failure travels back as a HandoffFailure, which only picks the
 * log text. Logging waits until the lock is released and the context is gone.
 */
#include "signin/startup_handoff.h"

#include <fmt/format.h>

#include <expected>

#include "shared_signin/credential_store.h"
#include "shared_signin/signed_out_marker.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signin_switch.h"
#include "shared_signin/url/session_url.h"
#include "signin/held_lock.h"
#include "signin/last_signed_out_at.h"
#include "signin/signin_failure.h"
#include "signin/signin_log.h"

namespace orvik::signin {
namespace {

using shared_signin::SsoErrorKind;

// A record the service has refused is of no use to any program of the suite. A failed deletion
// changes nothing for this start: the page signs in by itself either way.
void drop_refused_record(const shared_signin::SigninContext& context, const HeldLock& lock) {
  // The refusal comes from a network call that may have used up the lock's working time, so the
  // limit is checked again before the record is touched.
  if (lock.before_deadline()) (void)shared_signin::delete_shared_record(context.entry);
}

// Everything under the lock; the lock is released when this returns.
std::expected<std::string, HandoffFailure> hand_off(shared_signin::SigninContext& context,
                                                    const std::string& start_url,
                                                    const SigninOptions& options) {
  auto lock = HeldLock::take(context, options);
  if (!lock) return std::unexpected(HandoffFailure::Busy);

  if (!lock->before_deadline()) return std::unexpected(HandoffFailure::NoVault);
  auto stored = shared_signin::read_shared_record(context.entry);
  if (!stored) return std::unexpected(HandoffFailure::NoVault);
  // The result has two levels: a failed read was NoVault above, while a read that worked but found
  // nothing is NoRecord.
  if (!*stored) return std::unexpected(HandoffFailure::NoRecord);

  auto refreshed = shared_signin::refresh_session(context.client, (*stored)->refresh_token);
  if (!refreshed) {
    // Only an outright rejection condemns the record. Any other error counts as Offline and leaves
    // it stored for a later start.
    if (refreshed.error() != SsoErrorKind::Rejected) return std::unexpected(HandoffFailure::Offline);
    drop_refused_record(context, *lock);
    return std::unexpected(HandoffFailure::Refused);
  }

  // The rotated record is stored before the ticket is minted, so a failed mint does not lose the
  // new refresh token. The user id carries over from the old record.
  auto rotated = shared_signin::SharedRecord::create((*stored)->user_id, refreshed->refresh_token);
  if (!rotated) return std::unexpected(HandoffFailure::NoVault);
  if (!lock->before_deadline()) return std::unexpected(HandoffFailure::NoVault);
  if (!shared_signin::store_shared_record(context.entry, rotated->to_json()))
    return std::unexpected(HandoffFailure::NoVault);

  auto ticket = shared_signin::mint_ticket(context.client, refreshed->token);
  if (!ticket) {
    if (ticket.error() != SsoErrorKind::Rejected) return std::unexpected(HandoffFailure::Offline);
    // This deletes the rotated record stored a moment ago, not the one read at the beginning.
    drop_refused_record(context, *lock);
    return std::unexpected(HandoffFailure::Refused);
  }
  return shared_signin::sso_session_url(options.service.origin, *ticket,
                                        shared_signin::normalize_next_path(start_url));
}

}  // namespace

std::string startup_signin_handoff(const std::string& start_url, const SigninOptions& options) {
  if (!shared_signin::shared_signin_enabled()) {
    log_signin("start: off");
    return start_url;
  }
  // The inner block ends the context's life before either log line below is written.
  std::expected<std::string, HandoffFailure> outcome;
  {
    shared_signin::SigninContext context(shared_signin::signin_dir(), options.service);
    // Before the lock and whatever follows: a sign-out made before this start is no news.
    LAST_SIGNED_OUT_AT.store(shared_signin::read_signed_out_at(context.folder));
    outcome = hand_off(context, start_url, options);
  }
  if (!outcome) {
    log_signin(fmt::format("start: own sign-in ({})", handoff_failure_text(outcome.error())));
    return start_url;
  }
  log_signin("start: shared session \u2192 ticket hand-off");
  return std::move(*outcome);
}

}  // namespace orvik::signin
