// Text that external programs print.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// `bytes` as UTF-8, each invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);
// `text` without leading and trailing white space.
std::string_view trim(std::string_view text);
bool is_valid_utf8(std::string_view bytes);

}  // namespace orvik
