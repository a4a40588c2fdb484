#include "sendal/catalogue/taken_download.h"

#include <stdio.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/os_error.h"
#include "sendal/download_folder.h"

namespace orvik::sendal {
namespace {

constexpr std::string_view taken_folder_prefix = "install-";

}  // namespace

Result<TakenDownload> take_catalogue_download(framework::Managed<CatalogueSlot>& slot) {
  auto locked = slot.lock();
  auto path = std::exchange(locked->path, std::nullopt);
  if (!path) return fail("no download in progress");
  auto folder = fresh_private_subfolder(path->parent_path(), taken_folder_prefix);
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
  return TakenDownload{file, locked->total, locked->written};
}

void discard_taken_file(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  std::filesystem::remove(file.parent_path(), ignored);
}

}  // namespace orvik::sendal
