// Whether the signature mirror answers: curl is asked for the status code alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvik::security_suite {

// curl's arguments: silent, the body thrown away, the status code written, five seconds at most.
std::vector<std::string> mirror_check_arguments(std::string_view mirror);

// Whether curl's output, trimmed, is exactly "200".
bool mirror_answered(std::string_view output);

}  // namespace orvik::security_suite
