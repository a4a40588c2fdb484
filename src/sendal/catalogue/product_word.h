// Whether a text names one of the suite's programs.
#pragma once

#include <string>
#include <string_view>

namespace orvik::sendal {

// True when `text`, lower-cased with the full Unicode rules, contains "orvik" or the product's
// Persian name "اورویک". Bytes that are not UTF-8 count as U+FFFD.
bool mentions_orvik(std::string_view text);

// `text` lower-cased with the full Unicode rules (bytes that are not UTF-8 count as U+FFFD).
std::string unicode_lower(std::string_view text);

}  // namespace orvik::sendal
