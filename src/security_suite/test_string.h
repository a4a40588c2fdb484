// The one signature the suite knows: the EICAR standard anti-virus test string, 68 ASCII bytes
// with no zero byte among them.
//
// The program never holds the string in one piece until it is first asked for: a scan of the
// folder the shell is installed in would otherwise report the shell itself. Tests and fixtures
// take it from here at run time for the same reason.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvik::security_suite {

inline constexpr std::size_t test_string_size = 68;
inline constexpr std::string_view signature_name = "EICAR-Test-File";

// The test string, unmasked once into a buffer that lives until the process ends.
std::string_view test_string();

}  // namespace orvik::security_suite
