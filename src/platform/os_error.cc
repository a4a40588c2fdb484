#include "platform/os_error.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace orvik::platform {

std::string os_error_text(int error_code) {
  char buffer[256];
  // The GNU strerror_r: thread-safe, and it may answer with a static text instead of the buffer.
  const char* message = strerror_r(error_code, buffer, sizeof buffer);
  std::string_view text = message;
  while (!text.empty() && std::strchr(" \t\n\r\f\v", text.back()) != nullptr) text.remove_suffix(1);
  return std::string(text) + " (os error " + std::to_string(error_code) + ")";
}

std::string last_os_error() { return os_error_text(errno); }

Status os_status(int result) { return result == 0 ? ok() : fail(last_os_error()); }

}  // namespace orvik::platform
