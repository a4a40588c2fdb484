// Window label patterns: "*" matches any run of characters, none included; every other
// character matches only itself, case-sensitively.
#pragma once

#include <string_view>

namespace orvik::config {

bool label_glob_matches(std::string_view pattern, std::string_view label);

}  // namespace orvik::config
