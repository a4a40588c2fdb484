#include "security_suite/folder_listing.h"

#include <dirent.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace orvik::security_suite {

std::vector<ListedEntry> list_folder(int fd) {
  std::vector<ListedEntry> entries;
  // getdents64 reads the descriptor directly, so it stays ours (fdopendir would take it).
  alignas(dirent64) std::array<char, 32 * 1024> buffer;
  while (true) {
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      entries.push_back({entry->d_name, entry->d_type});
    }
  }
  return entries;
}

}  // namespace orvik::security_suite
