// The process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::platform {

// The variable's value; none when it is unset.
std::optional<std::string> env_var(std::string_view name);
Status set_env_var(std::string_view name, std::string_view value);
Status unset_env_var(std::string_view name);

}  // namespace orvik::platform
