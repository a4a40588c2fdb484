// The signature an AppImage carries in its own ELF sections.
//
// ".sha256_sig" holds an ASCII-armored detached signature, padded with NULs, over the 64
// lower-case hex digits of the SHA-256 of the whole file with the bytes of ".sha256_sig" and
// ".sig_key" counted as zeros. ".sig_key" holds a key that the signer chose, so it is never
// trusted: the signature is checked against the publisher's keyring only.
#pragma once

#include <filesystem>

#include "sendal/installer_keys.h"
#include "sendal/signature_refusal.h"

namespace orvik::sendal {

Verdict verify_appimage_signature(const std::filesystem::path& file, const InstallerKeys& keys);

}  // namespace orvik::sendal
