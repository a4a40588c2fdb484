// Paths the page sends are checked before anything is done with them: a NUL byte cannot reach
// the system (it would cut the path short) and answers "Invalid argument (os error 22)".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::file_manager {

bool has_nul(std::string_view text);
Status check_no_nul(std::string_view path);
Status check_no_nul(std::span<const std::string> paths);

}  // namespace orvik::file_manager
