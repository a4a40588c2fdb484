// The operating system's error text: its message for the code, trailing white space removed,
// then " (os error N)". For example "No such file or directory (os error 2)".
#pragma once

#include <string>

#include "util/result.h"

namespace orvik::platform {

std::string os_error_text(int error_code);
// The text for the current errno.
std::string last_os_error();
// A call's 0 as success, anything else as the text for the errno it left.
Status os_status(int result);

}  // namespace orvik::platform
