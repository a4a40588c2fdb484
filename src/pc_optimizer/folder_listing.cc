#include "pc_optimizer/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace orvik::pc_optimizer {

std::optional<FolderListing> list_folder(const std::string& path) {
  platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  // The stream takes its own descriptor, so the folder's stays open for the tests and moves.
  platform::UniqueFd stream_fd(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!stream_fd) return std::nullopt;
  DIR* stream = fdopendir(stream_fd.get());
  if (stream == nullptr) return std::nullopt;
  stream_fd.release();
  FolderListing listing{std::move(fd), {}};
  while (true) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;  // the end, or an error: what was read before it counts
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.names.emplace_back(name);
  }
  closedir(stream);
  return listing;
}

}  // namespace orvik::pc_optimizer
