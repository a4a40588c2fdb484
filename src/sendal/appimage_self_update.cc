#include "sendal/appimage_self_update.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/environment.h"
#include "platform/os_error.h"
#include "sendal/file_io.h"

namespace orvik::sendal {

std::optional<std::filesystem::path> running_appimage() {
  const auto value = platform::env_var("APPIMAGE");
  if (!value || value->empty()) return std::nullopt;
  struct stat info {};
  if (::stat(value->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return std::filesystem::path(*value);
}

Result<std::filesystem::path> replace_running_appimage(const std::filesystem::path& copy,
                                                       const std::filesystem::path& running) {
  constexpr const char* failed = "Failed to replace the AppImage: ";
  struct stat info {};
  if (::stat(running.c_str(), &info) != 0) return fail(failed + platform::last_os_error());
  if (auto replaced = replace_with_copy(copy, running, (info.st_mode & 07777) | S_IXUSR); !replaced)
    return fail(failed + replaced.error());
  std::error_code ignored;
  std::filesystem::remove_all(copy.parent_path(), ignored);
  return running;
}

}  // namespace orvik::sendal
