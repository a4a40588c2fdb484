#include "sendal/download_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "platform/os_error.h"
#include "platform/private_dir.h"

namespace orvik::sendal {

Result<std::filesystem::path> private_download_folder(std::string_view name) {
  const auto parent = platform::temp_dir();
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return fail(platform::os_error_text(error.value()));
  const auto folder = parent / name;
  auto made = platform::ensure_private_dir(folder, platform::ExistingFolder::tighten);
  if (made) return folder;
  if (made.error().kind == platform::PrivateDirError::Kind::not_private)
    return fail("download folder is not private");
  return fail(made.error().os_text);
}

Result<std::filesystem::path> fresh_private_subfolder(const std::filesystem::path& parent,
                                                      std::string_view prefix) {
  std::string pattern = (parent / prefix).string() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return fail(platform::last_os_error());
  return std::filesystem::path(pattern);
}

}  // namespace orvik::sendal
