/*
 * Maps the causes of a failed sign-in to the fixed codes that callers show or log.
 */
#include "signin/signin_failure.h"

#include <array>
#include <utility>

namespace orvik::signin {

SigninFailure SigninFailure::from(shared_signin::SsoErrorKind kind) {
  using shared_signin::SsoErrorKind;
  // Each enumerator returns from its own case. A new one needs a case too, or control would reach
  // std::unreachable, which is undefined behaviour.
  switch (kind) {
    case SsoErrorKind::Rejected:
      return {Kind::Refused, {}};
    case SsoErrorKind::Failed:
      return with_code("unavailable");
    case SsoErrorKind::BadResponse:
      return with_code("bad-reply");
  }
  std::unreachable();
}

std::string SigninFailure::text() const {
  switch (kind) {
    case Kind::Busy:
      return "busy";
    case Kind::Refused:
      return "refused";
    case Kind::NoVault:
      return "no-vault";
    case Kind::Other:
      return other;
  }
  std::unreachable();
}

std::string_view handoff_failure_text(HandoffFailure failure) {
  static constexpr std::array<std::string_view, 5> texts{"no-record", "refused", "offline", "busy",
                                                         "no-vault"};
  // The enumerator's value is the index, unchecked, so the texts must keep HandoffFailure's order.
  return texts[static_cast<std::size_t>(failure)];
}

}  // namespace orvik::signin
