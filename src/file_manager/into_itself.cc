/*
 * Compares the two paths first by their text, then on disk by climbing from the destination to the
 * root and looking for the source folder on the way. The text check needs nothing to exist; the
 * climb catches links and other spellings.
 */
#include "file_manager/into_itself.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

using platform::UniqueFd;

bool same_entry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

UniqueFd open_folder_at(int at, const std::string& path) {
  // O_PATH asks for no read permission on the folder itself, and an empty path stands for the
  // current folder.
  return UniqueFd(::openat(at, path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// `path` itself when it is a folder, else its nearest ancestor (by the text) that is.
UniqueFd nearest_existing_folder(std::string path) {
  while (true) {
    // For "/a/x/y" where only "/a" exists, this tries "/a/x/y", "/a/x" and then "/a".
    if (UniqueFd fd = open_folder_at(AT_FDCWD, path)) return fd;
    auto parent = parent_path(posix_path_rules, path);
    if (!parent) return UniqueFd();
    path = std::move(*parent);
  }
}

}  // namespace

bool lands_inside_itself(const std::string& source, const std::string& dest, SourceLinks links) {
  if (is_at_or_below(posix_path_rules, dest, source)) return true;
  struct stat folder;
  const int read =
      links == SourceLinks::follow ? ::stat(source.c_str(), &folder) : ::lstat(source.c_str(), &folder);
  if (read != 0 || !S_ISDIR(folder.st_mode)) return false;

  UniqueFd at = nearest_existing_folder(dest);
  struct stat here;
  if (!at || ::fstat(at.get(), &here) != 0) return false;
  while (!same_entry(here, folder)) {
    // Opened relative to the descriptor, ".." is the real parent on disk, even when `dest` was
    // reached through a link.
    UniqueFd up = open_folder_at(at.get(), "..");
    struct stat above;
    // The root is its own parent.
    if (!up || ::fstat(up.get(), &above) != 0 || same_entry(above, here)) return false;
    at = std::move(up);
    here = above;
  }
  return true;
}

}  // namespace orvik::file_manager
