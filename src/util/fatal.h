// The single way an internal fault that nothing expects ends the process: one line on standard
// error, then an immediate exit.
#pragma once

#include <string_view>

namespace orvik {

[[noreturn]] void fatal(std::string_view report);

}  // namespace orvik
