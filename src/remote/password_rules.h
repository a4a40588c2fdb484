// Which access passwords the engine is given.
#pragma once

#include <string_view>

namespace orvik::remote {

// At least 8 characters (Unicode scalar values), at most 128 bytes of UTF-8, and neither a
// double quote nor an apostrophe.
bool is_acceptable_password(std::string_view password);

}  // namespace orvik::remote
