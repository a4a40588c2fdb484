#include "sendal/catalogue/taken_download.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/os_error.h"
#include "sendal/download_folder.h"

namespace orvik::sendal {

Result<TakenDownload> take_catalogue_download(framework::Managed<CatalogueSlot>& slot) {
  auto locked = slot.lock();
  auto path = std::exchange(locked->path, std::nullopt);
  if (!path) return fail("no download in progress");
  auto folder = fresh_private_subfolder(path->parent_path(), install_folder_prefix);
  if (!folder) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
    return fail(folder.error());
  }
  const auto file = *folder / path->filename();
  if (::rename(path->c_str(), file.c_str()) != 0) {
    const int error = errno;
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
    std::filesystem::remove(*folder, ignored);
    return fail(error == ENOENT ? std::string("incomplete download") : platform::os_error_text(error));
  }
  return TakenDownload{file, *path, locked->total, locked->written};
}

void put_back_taken_download(const TakenDownload& taken) {
  // Never over a download begun since: that one is the page's now.
  if (::renameat2(AT_FDCWD, taken.file.c_str(), AT_FDCWD, taken.download.c_str(), RENAME_NOREPLACE) == 0) {
    std::error_code ignored;
    std::filesystem::remove(taken.file.parent_path(), ignored);
    return;
  }
  discard_taken_file(taken.file);
}

void discard_taken_file(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  std::filesystem::remove(file.parent_path(), ignored);
}

}  // namespace orvik::sendal
