/*
 * Reads a folder one entry at a time through a directory stream that belongs to a single object
 * and is closed with it. The descriptor lent by fd() is the stream's own: callers must not close
 * it or use it after the listing is gone.
 */
#include "file_manager/folder_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/os_error.h"

namespace orvik::file_manager {

Result<FolderListing> FolderListing::open(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return fail(platform::last_os_error());
  return FolderListing(dir);
}

// The moved-from object is left with null so that the stream is not closed twice; it can only be
// destroyed after that.
FolderListing::FolderListing(FolderListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderListing::~FolderListing() {
  if (dir_) ::closedir(dir_);
}

int FolderListing::fd() const { return ::dirfd(dir_); }

std::optional<FolderEntry> FolderListing::next() {
  while (const dirent* entry = ::readdir(dir_)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    return FolderEntry{name, entry->d_type};
  }
  return std::nullopt;
}

bool is_folder_entry(int folder_fd, const FolderEntry& entry) {
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR;
  struct stat own;
  const std::string name(entry.name);
  // An entry that cannot be read, for instance one deleted since it was listed, counts as no
  // folder.
  return ::fstatat(folder_fd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
}

}  // namespace orvik::file_manager
