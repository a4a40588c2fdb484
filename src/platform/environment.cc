#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>

#include "platform/c_string.h"
#include "platform/environment_lock.h"
#include "platform/os_error.h"

namespace orvik::platform {

std::mutex& environment_lock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string> env_var(std::string_view name) {
  if (holds_nul(name)) return std::nullopt;
  std::lock_guard guard(environment_lock());
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Status set_env_var(std::string_view name, std::string_view value) {
  if (holds_nul(name) || holds_nul(value)) return fail(os_error_text(EINVAL));
  std::lock_guard guard(environment_lock());
  if (::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) != 0) return fail(last_os_error());
  return ok();
}

Status unset_env_var(std::string_view name) {
  if (holds_nul(name)) return fail(os_error_text(EINVAL));
  std::lock_guard guard(environment_lock());
  if (::unsetenv(std::string(name).c_str()) != 0) return fail(last_os_error());
  return ok();
}

}  // namespace orvik::platform
