// Detached OpenPGP signatures checked with gpgv against the publisher's keyring.
//
// gpgv's exit code alone also passes a signature by an expired key, so the verdict is read from
// its status lines: a VALIDSIG whose primary fingerprint is a configured one, and no EXPKEYSIG,
// REVKEYSIG, EXPSIG, BADSIG or ERRSIG anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "sendal/installer_keys.h"
#include "sendal/signature_refusal.h"
#include "util/result.h"

namespace orvik::sendal {

// A detached signature is a few hundred bytes; a file that claims a larger one is refused before
// it is read.
inline constexpr std::uint64_t max_detached_signature_bytes = 1 << 20;

// The verdict on gpgv's status output (the "[GNUPG:] " lines) and whether it exited with 0.
Verdict judge_gpgv_status(std::string_view status, bool exited_ok,
                          const std::vector<std::string>& fingerprints);

// Checks `signature` (binary or ASCII-armored) over the bytes that `write_signed` writes to the
// descriptor it is given.
Verdict verify_openpgp_detached(std::span<const std::uint8_t> signature,
                                const std::function<Status(int fd)>& write_signed, const InstallerKeys& keys);

}  // namespace orvik::sendal
