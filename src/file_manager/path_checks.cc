/*
 * Refuses paths that hold a NUL byte, singly or as a list; the list stops at its first bad path,
 * and an empty list passes.
 */
#include "file_manager/path_checks.h"

#include <cerrno>

#include "platform/os_error.h"

namespace orvik::file_manager {

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Status check_no_nul(std::string_view path) {
  if (has_nul(path)) return fail(platform::os_error_text(EINVAL));
  return ok();
}

Status check_no_nul(std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    if (auto checked = check_no_nul(path); !checked) return checked;
  }
  return ok();
}

}  // namespace orvik::file_manager
