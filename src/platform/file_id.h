// Which file an entry is: its device and inode, the pair that stays the same across renames and
// links.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <compare>

namespace orvik::platform {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  friend auto operator<=>(const FileId&, const FileId&) = default;
};

inline FileId file_id_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

}  // namespace orvik::platform
