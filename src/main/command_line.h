// What start-up reads from the command line: a sign-in mode, or the start address.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace orvik::shell {

enum class CommandLineMode { signin_state, signout };

// The mode that `args` (the program path first) asks for: "--orvik-signin-state" anywhere wins
// over "--orvik-signout" anywhere; both are matched whole and case-sensitively.
std::optional<CommandLineMode> command_line_mode(std::span<const std::string> args);

// The start address: the first argument after the program path when it is an https address on
// the panel's host (kept exactly as written), else the panel address.
std::string choose_start_url(std::span<const std::string> args, const std::string& panel_url);

// Whether `url` is https with a host equal to the panel address's host, both as parsed; port,
// user, path, query and fragment are not compared. False when either does not parse.
bool is_on_panel_host(const std::string& url, const std::string& panel_url);

}  // namespace orvik::shell
