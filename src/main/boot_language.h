// The boot language: the language the installer was run in, as its registry value records it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::shell {

struct BootLanguageIdentity {
  std::string product_name;
  std::string identifier;  // the bundle identifier
  std::optional<std::string> publisher;
};

// The key segments to try, in order: the publisher, then the identifier's second
// dot-separated segment; each only when present.
std::vector<std::string> boot_language_key_candidates(const BootLanguageIdentity& identity);

// What one answer of `reg` decides: none when its output's last whitespace-separated piece is
// not an unsigned 32-bit decimal number (the next candidate is tried then); otherwise "fa",
// "en", "ar" or "" by the number's primary language.
std::optional<std::string> boot_language_from_reg_output(std::string_view output);

// "fa", "en", "ar" or "", asking `reg query HKCU\Software\<candidate>\<product> /v "Installer
// Language"` for each candidate until one answers a number.
std::string read_boot_language(const BootLanguageIdentity& identity);

}  // namespace orvik::shell
