#include "sendal/download_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/os_error.h"
#include "platform/private_dir.h"
#include "sendal/download_slot.h"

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

void remove_earlier_install_folders() {
  for (std::string_view name : {UpdateSlot::folder_name, CatalogueSlot::folder_name}) {
    const auto folder = platform::temp_dir() / name;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      if (!it->path().filename().string().starts_with(install_folder_prefix)) continue;
      std::error_code kind_error;
      if (!it->is_directory(kind_error) || it->is_symlink(kind_error)) continue;
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
  }
}

Result<std::filesystem::path> fresh_private_subfolder(const std::filesystem::path& parent,
                                                      std::string_view prefix) {
  std::string pattern = (parent / prefix).string() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return fail(platform::last_os_error());
  return std::filesystem::path(pattern);
}

}  // namespace orvik::sendal
