// The number reader of the GPU readings.
#pragma once

#include <optional>
#include <string_view>

namespace orvik::system_monitor {

// `text` without white space at both ends, read as a decimal number: an optional sign, then
// digits with an optional "." and fraction (or "." and at least one digit), then an optional
// exponent; or, after the optional sign, "inf", "infinity" or "nan" in any letter case. Anything
// else (hexadecimal, "nan(...)", a comma, the empty text) gives none. It does not follow the
// locale. A number too large is infinite, one too small is 0.
std::optional<double> parse_number_trimmed(std::string_view text);

}  // namespace orvik::system_monitor
