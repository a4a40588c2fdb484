#include "sendal/installer_keys.h"

#include <orvik/build_settings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ranges>

namespace orvik::sendal {

std::vector<std::string> parse_fingerprints(std::string_view list) {
  std::vector<std::string> fingerprints;
  for (auto part : list | std::views::split(';')) {
    std::string fingerprint;
    for (char c : part) {
      if (std::isspace(static_cast<unsigned char>(c)) == 0) {
        fingerprint += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    if (!fingerprint.empty()) fingerprints.push_back(std::move(fingerprint));
  }
  return fingerprints;
}

bool openpgp_configured(const InstallerKeys& keys) {
  return std::filesystem::path(keys.openpgp_keyring).is_absolute() && !keys.openpgp_fingerprints.empty();
}

bool authenticode_configured(const InstallerKeys& keys) {
  return !keys.authenticode_ca.empty() && !keys.authenticode_leaf_sha256.empty();
}

InstallerKeys product_installer_keys() {
  return InstallerKeys{
      .openpgp_keyring = build::openpgp_keyring,
      .openpgp_fingerprints = parse_fingerprints(build::openpgp_fingerprints),
      .authenticode_ca = build::authenticode_ca,
      .authenticode_leaf_sha256 = build::authenticode_leaf_sha256,
  };
}

}  // namespace orvik::sendal
