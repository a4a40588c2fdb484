/*
 * Does the blocking work of the shared sign-in: turns a page's token or ticket into a stored
 * record, or removes that record. Mint and adopt both run page_job, which checks the value, calls
 * redeem_and_store and logs one line; only mint asks the service for a ticket first. One HeldLock
 * covers the exchange from the first request to the store call, and its deadline also bounds the
 * client's requests. run_forget_job wraps signin_forget_task for callers that want the answer in a
 * callback.
 */
#include "signin/signin_jobs.h"

#include <fmt/format.h>

#include "shared_signin/credential_store.h"
#include "shared_signin/signin_context.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signin_switch.h"
#include "signin/forget_shared_session.h"
#include "signin/held_lock.h"
#include "signin/job_runner.h"
#include "signin/signin_log.h"
#include "util/text.h"

namespace orvik::signin {
namespace {

using shared_signin::SigninContext;
using shared_signin::SsoSession;

// Stores the desktop session as the shared record, under the lock the caller holds.
SigninResult<bool> store_session(const SigninContext& context, const HeldLock& lock,
                                 const SsoSession& session) {
  // A session that cannot be made into a record is reported as no-vault, like a failed store call.
  auto record = shared_signin::SharedRecord::create(session.user_id, session.refresh_token);
  if (!record) return std::unexpected(SigninFailure::no_vault());
  // The requests before this may have used up the lock's time; past the deadline nothing is stored
  // and the job ends with no-vault.
  if (!lock.before_deadline()) return std::unexpected(SigninFailure::no_vault());
  if (!shared_signin::store_shared_record(context.entry, record->to_json()))
    return std::unexpected(SigninFailure::no_vault());
  return true;
}

// Redeems `ticket` and stores its session; `mint_first` turns an access token into the ticket.
SigninResult<bool> redeem_and_store(const std::string& page_value, const std::filesystem::path& folder,
                                    const SigninOptions& options, bool mint_first) {
  SigninContext context(folder, options.service);
  // Taken before any request, so a busy lock leaves the ticket unredeemed. The local `lock` lasts
  // until this function returns, which keeps it held while store_session writes.
  auto lock = HeldLock::take(context, options);
  if (!lock) return std::unexpected(SigninFailure::busy());
  std::string ticket = page_value;
  if (mint_first) {
    auto minted = shared_signin::mint_ticket(context.client, page_value);
    if (!minted) return std::unexpected(SigninFailure::from(minted.error()));
    ticket = std::move(*minted);
  }
  auto session = shared_signin::redeem_ticket(context.client, ticket);
  if (!session) return std::unexpected(SigninFailure::from(session.error()));
  return store_session(context, *lock, *session);
}

// The steps mint and adopt share: the page's value checked, the work, then the one log line.
SigninResult<bool> page_job(std::string_view job, std::string_view empty_code, const std::string& page_value,
                            const std::filesystem::path& folder, const SigninOptions& options,
                            bool mint_first) {
  // Trimming serves this test only: "  " gives the empty code without taking the lock, while " abc
  // " goes on with its spaces.
  SigninResult<bool> outcome = trim(page_value).empty()
                                   ? std::unexpected(SigninFailure::with_code(std::string(empty_code)))
                                   : redeem_and_store(page_value, folder, options, mint_first);
  // The line holds the job's name and a result or code, such as "mint: busy", and not the token or
  // ticket.
  log_signin(outcome ? fmt::format("{}: shared record written", job)
                     : fmt::format("{}: {}", job, outcome.error().text()));
  return outcome;
}

}  // namespace

SigninResult<bool> signin_mint_task(const std::string& access, const std::filesystem::path& folder,
                                    const SigninOptions& options) {
  return page_job("mint", "bad-token", access, folder, options, true);
}

SigninResult<bool> signin_adopt_task(const std::string& ticket, const std::filesystem::path& folder,
                                     const SigninOptions& options) {
  return page_job("adopt", "bad-ticket", ticket, folder, options, false);
}

SigninResult<bool> signin_forget_task(const std::filesystem::path& folder, const SigninOptions& options) {
  SigninContext context(folder, options.service);
  auto found = forget_shared_session(context, options);
  if (!found) {
    log_signin(fmt::format("forget: {}", found.error().text()));
  } else {
    log_signin(*found ? "forget: record removed" : "forget: no record");
  }
  return found;
}

void run_forget_job(const SigninOptions& options, const JobRunner& run_job, ForgetAnswer then) {
  // With sharing off, `then` runs on the caller's thread before this returns, and no job is
  // started.
  if (!shared_signin::shared_signin_enabled()) return then(false);
  hand_off_job(
      run_job,
      [folder = shared_signin::signin_dir(), options] { return signin_forget_task(folder, options); },
      std::move(then));
}

}  // namespace orvik::signin
