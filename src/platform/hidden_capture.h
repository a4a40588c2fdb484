// Running a helper program only for what it prints.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvik::platform {

// Runs `program` (looked up on PATH) with `args`, standard input closed and standard error
// discarded, waits for it, and gives its standard output with invalid UTF-8 replaced by U+FFFD.
// The exit status is not looked at; a program that cannot be started gives "". Never fails;
// safe from any thread.
std::string run_hidden_capture(std::string_view program, std::span<const std::string> args);

}  // namespace orvik::platform
