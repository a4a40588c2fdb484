// The shared sign-in's diagnostics: single lines on standard error.
#pragma once

#include <string_view>

namespace orvik::signin {

// Writes "[orvik-signin] " + message + "\n" to standard error in one piece, so that lines from
// two threads never interleave. Never given a token, ticket or password.
void log_signin(std::string_view message);

}  // namespace orvik::signin
