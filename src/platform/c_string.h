// Internal to the platform layer: the C library reads every text up to its first NUL, so a text
// holding one would reach the system as something shorter than was asked for.
#pragma once

#include <string_view>

namespace orvik::platform {

inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace orvik::platform
