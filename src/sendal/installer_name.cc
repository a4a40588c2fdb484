#include "sendal/installer_name.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvik::sendal {
namespace {

constexpr std::size_t max_name_bytes = 128;

constexpr std::array<std::pair<std::string_view, InstallerKind>, 4> kind_endings{{
    {".exe", InstallerKind::windows_setup},
    {".msi", InstallerKind::windows_setup},
    {".appimage", InstallerKind::appimage},
    {".deb", InstallerKind::deb},
}};

bool kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<InstallerKind> installer_kind(std::string_view file_name) {
  std::string lower(file_name);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  for (const auto& [ending, kind] : kind_endings) {
    if (lower.ends_with(ending)) return kind;
  }
  return std::nullopt;
}

Result<std::string> clean_installer_name(std::string_view name) {
  if (auto last = name.find_last_of("/\\"); last != std::string_view::npos) name.remove_prefix(last + 1);
  std::string cleaned;
  std::ranges::copy_if(name, std::back_inserter(cleaned), kept);
  auto first = cleaned.find_first_not_of('.');
  if (first == std::string::npos) return fail("bad installer name");
  cleaned = cleaned.substr(first, cleaned.find_last_not_of('.') - first + 1);
  if (cleaned.size() > max_name_bytes) return fail("bad installer name");
  if (!installer_kind(cleaned)) return fail("unsupported installer kind");
  return cleaned;
}

}  // namespace orvik::sendal
