// Numbers as the system monitor's answers write them.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "util/json.h"
#include "util/text.h"

namespace orvik::system_monitor {

// A single-precision figure written as the double of exactly that value; null when not finite.
inline Json float_number(float value) {
  return std::isfinite(value) ? Json(static_cast<double>(value)) : Json(nullptr);
}

inline Json double_number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// A system text (bytes) as JSON text, invalid UTF-8 replaced.
inline Json system_text(std::string_view bytes) { return decode_utf8_lossy(bytes); }
inline Json system_text_or_null(const std::optional<std::string>& bytes) {
  return bytes ? system_text(*bytes) : Json(nullptr);
}

}  // namespace orvik::system_monitor
