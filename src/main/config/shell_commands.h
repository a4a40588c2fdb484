// The names of every command the shell's pages may call, as the permission manifest lists them.
// The three sibling-browser names are listed but served by nobody; the framework answers them
// as not found.
#pragma once

#include <span>
#include <string_view>

namespace orvik::config {

std::span<const std::string_view> shell_command_names();

}  // namespace orvik::config
