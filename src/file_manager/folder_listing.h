// One folder's entries as the system returns them, "." and ".." left out (readdir gives them;
// no listing of this family counts them).
#pragma once

#include <dirent.h>

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::file_manager {

struct FolderEntry {
  std::string_view name;  // valid until the next call of next(), and ended by a NUL
  unsigned char type;     // the listing's own file type (DT_DIR, DT_LNK, DT_UNKNOWN ...)
};

class FolderListing {
 public:
  // The folder opened for listing, or the operating system's text.
  static Result<FolderListing> open(const std::string& path);

  FolderListing(FolderListing&& other) noexcept;
  FolderListing& operator=(FolderListing&&) = delete;
  ~FolderListing();

  // The open folder, for reading entries relative to it.
  int fd() const;
  // The next entry; none at the end, or when the listing cannot be read further.
  std::optional<FolderEntry> next();

 private:
  explicit FolderListing(DIR* dir) : dir_(dir) {}
  DIR* dir_;
};

// Whether the entry is a folder as it stands (a link to a folder is not): by its listed type, or
// by its own metadata when the file system does not give one.
bool is_folder_entry(int folder_fd, const FolderEntry& entry);

}  // namespace orvik::file_manager
