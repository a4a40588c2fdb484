// Reading the JSON a helper program printed.
#pragma once

#include <string_view>

#include "util/json.h"

namespace orvik {

// `text` with white space trimmed at both ends, read as exactly one JSON value; [] when it is
// empty or is anything else (text before or after the value, or no JSON at all).
Json read_powershell_json(std::string_view text);

}  // namespace orvik
