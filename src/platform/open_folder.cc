#include "platform/open_folder.h"

#include <fcntl.h>

#include <cerrno>
#include <ranges>
#include <string>

#include "platform/os_error.h"

namespace orvik::platform {

Result<UniqueFd> open_folder_without_links(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return fail(os_error_text(EINVAL));
  constexpr int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  UniqueFd folder(::open(path.starts_with('/') ? "/" : ".", flags));
  if (!folder) return fail(last_os_error());
  for (const auto part : path | std::views::split('/')) {
    const std::string name(part.begin(), part.end());
    if (name.empty() || name == ".") continue;
    UniqueFd next(::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW));
    if (!next) return fail(last_os_error());
    folder = std::move(next);
  }
  return folder;
}

}  // namespace orvik::platform
