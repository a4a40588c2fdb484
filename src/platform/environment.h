// The process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::platform {

// Reads and changes go through one lock, so they are safe from any thread (code that calls
// setenv itself is not covered).

// The variable's value; none when it is unset (a set but empty variable is "").
std::optional<std::string> env_var(std::string_view name);
// A name that is empty or holds "=" or a NUL, or a value holding a NUL, is refused with
// "Invalid argument (os error 22)" rather than cut short.
Status set_env_var(std::string_view name, std::string_view value);
Status unset_env_var(std::string_view name);

}  // namespace orvik::platform
