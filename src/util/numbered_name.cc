/*
 * Cuts a name at its last dot and writes the number in front of that dot.
 */
#include "util/numbered_name.h"

#include <fmt/format.h>

namespace orvik {

NameParts split_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The last dot of ".." is at 1, so the test for 0 misses it.
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string numbered_name(std::string_view name, unsigned n) {
  const NameParts parts = split_extension(name);
  if (!parts.extension) return fmt::format("{} ({})", parts.stem, n);
  return fmt::format("{} ({}).{}", parts.stem, n, *parts.extension);
}

}  // namespace orvik
