// Why an installer's signature was not accepted, and the text the page gets for it.
#pragma once

#include <expected>
#include <string>

namespace orvik::sendal {

enum class Refusal {
  no_publisher,     // the build carries no key material for this kind
  no_signature,     // the file carries none
  another_signer,   // a signature that verifies, by a key that is not the publisher's
  does_not_verify,  // a broken, altered, expired or revoked signature, or a malformed file
  checker_missing,  // the program that checks this kind is not installed
};

using Verdict = std::expected<void, Refusal>;

// "installer signature not verified: " and the reason.
std::string refusal_text(Refusal refusal);

}  // namespace orvik::sendal
