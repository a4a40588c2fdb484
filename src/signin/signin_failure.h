// Why a shared sign-in operation did not do its work, with the fixed texts that the page, the
// log and the command line show.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shared_signin/net/sso_requests.h"

namespace orvik::signin {

// Why a sign-in job or a sign-out failed.
struct SigninFailure {
  enum class Kind { Busy, Refused, NoVault, Other };
  Kind kind;
  std::string other;  // the code of an Other failure: "bad-token", "bad-ticket", "unavailable", "bad-reply"

  static SigninFailure busy() { return {Kind::Busy, {}}; }
  static SigninFailure no_vault() { return {Kind::NoVault, {}}; }
  static SigninFailure with_code(std::string code) { return {Kind::Other, std::move(code)}; }
  // Rejected: Refused; Failed: "unavailable"; BadResponse: "bad-reply".
  static SigninFailure from(shared_signin::SsoErrorKind kind);

  // "busy", "refused", "no-vault" or the Other code.
  std::string text() const;
  bool operator==(const SigninFailure&) const = default;
};

template <class T>
using SigninResult = std::expected<T, SigninFailure>;

// Why the start-up hand-off fell back to the page's own sign-in.
enum class HandoffFailure { NoRecord, Refused, Offline, Busy, NoVault };

// "no-record", "refused", "offline", "busy", "no-vault".
std::string_view handoff_failure_text(HandoffFailure failure);

}  // namespace orvik::signin
