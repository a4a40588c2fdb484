// The Authenticode signature of a Windows installer (.exe, .msi), checked by osslsigncode.
//
// Only options that osslsigncode 2.5 (Debian 12) accepts are used: the chain must end at the
// configured CA and the signer's certificate must have the configured SHA-256.
#pragma once

#include <filesystem>
#include <string_view>

#include "sendal/installer_keys.h"
#include "sendal/signature_refusal.h"

namespace orvik::sendal {

Verdict verify_authenticode_signature(const std::filesystem::path& file, const InstallerKeys& keys);

// The refusal that a failed osslsigncode run's output (standard output and error) speaks of.
Refusal authenticode_refusal(std::string_view output);

}  // namespace orvik::sendal
