// The installer publisher's key material that a downloaded installer must be signed with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvik::sendal {

struct InstallerKeys {
  std::string openpgp_keyring;                    // binary OpenPGP keyring, absolute path
  std::vector<std::string> openpgp_fingerprints;  // accepted primary keys, upper-case hex
  std::string authenticode_ca;                    // CA file for Windows installers
  std::string authenticode_leaf_sha256;           // SHA-256 of the signer's certificate, hex
};

// Whether there is key material to check OpenPGP signatures (.deb, .appimage) against. A
// relative keyring does not count: gpgv would look for it in its own home.
bool openpgp_configured(const InstallerKeys& keys);
// Whether there is key material to check Authenticode signatures (.exe, .msi) against.
bool authenticode_configured(const InstallerKeys& keys);

// The key material the build was configured with.
InstallerKeys product_installer_keys();

// Fingerprints from a list separated by ";", spaces dropped and hex digits upper-cased.
std::vector<std::string> parse_fingerprints(std::string_view list);

}  // namespace orvik::sendal
