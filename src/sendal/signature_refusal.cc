/*
 * Turns a Refusal into the fixed sentence shown for it.
 */
#include "sendal/signature_refusal.h"

#include <array>
#include <string_view>

namespace orvik::sendal {

std::string refusal_text(Refusal refusal) {
  // Indexed by the enum's value, so the order must follow Refusal's enumerators.
  static constexpr std::array<std::string_view, 5> reasons{
      "no publisher configured", "no signature", "another signer", "does not verify", "checker missing",
  };
  return "installer signature not verified: " + std::string(reasons.at(static_cast<std::size_t>(refusal)));
}

}  // namespace orvik::sendal
