#include "main/boot_language.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "platform/process.h"
#include "util/text.h"

namespace orvik::shell {

namespace {

struct LanguageName {
  std::uint32_t primary;
  const char* name;
};
constexpr std::array<LanguageName, 3> boot_languages{{{0x29, "fa"}, {0x09, "en"}, {0x01, "ar"}}};

// An optional "+" and one or more decimal digits with a value below 2^32, nothing else.
std::optional<std::uint32_t> parse_u32(std::string_view piece) {
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> boot_language_key_candidates(const BootLanguageIdentity& identity) {
  std::vector<std::string> candidates;
  if (identity.publisher) candidates.push_back(*identity.publisher);
  if (auto dot = identity.identifier.find('.'); dot != std::string::npos) {
    auto rest = std::string_view(identity.identifier).substr(dot + 1);
    candidates.emplace_back(rest.substr(0, rest.find('.')));
  }
  return candidates;
}

std::optional<std::string> boot_language_from_reg_output(std::string_view output) {
  std::string text = decode_utf8_lossy(output);
  auto pieces = split_white_space(text);
  if (pieces.empty()) return std::nullopt;
  auto number = parse_u32(pieces.back());
  if (!number) return std::nullopt;
  for (const auto& language : boot_languages) {
    if ((*number & 0x3FF) == language.primary) return language.name;
  }
  return "";
}

std::string read_boot_language(const BootLanguageIdentity& identity) {
  for (const auto& candidate : boot_language_key_candidates(identity)) {
    const std::array<std::string, 4> args{
        "query", "HKCU\\Software\\" + candidate + "\\" + identity.product_name, "/v", "Installer Language"};
    auto answer = platform::run_process("reg", args, {.out = platform::Output::capture});
    if (!answer) continue;
    if (auto language = boot_language_from_reg_output(answer->out)) return *language;
  }
  return "";
}

}  // namespace orvik::shell
