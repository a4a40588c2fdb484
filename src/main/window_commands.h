// The page's window commands: orvik_window_ctl (the calling window), orvik_open_window (a further
// window of this process) and orvik_open_app_window (a second instance of the program).
#pragma once

#include <string>
#include <string_view>

#include "framework/command_table.h"
#include "main/shell_settings.h"

namespace orvik::shell {

// The label a requested window gets: only ASCII letters, digits, "-" and "_" are kept, at most
// 48 of them; "orvik-game" when none is kept or none was asked for.
std::string clean_window_label(std::string_view requested);

void register_window_commands(framework::CommandTable& table, const ShellSettings& settings);

}  // namespace orvik::shell
