#include "platform/open_readable.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace orvik::platform {
namespace {

constexpr int file_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Whether the descriptor lies on procfs or sysfs (an fstatfs that fails counts as such: what
// cannot be told apart is not read).
bool on_pseudo_file_system(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return true;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

// Sorts an opened descriptor by what fstat says of it. `check_fs`: whether its file system
// still has to be looked at.
Readable classify(UniqueFd fd, const struct stat& info, bool check_fs) {
  Readable out;
  out.info = info;
  if (S_ISDIR(info.st_mode)) {
    out.kind = on_pseudo_file_system(fd.get()) ? Readable::Kind::unlistable_folder : Readable::Kind::folder;
  } else if (S_ISREG(info.st_mode)) {
    out.kind =
        check_fs && on_pseudo_file_system(fd.get()) ? Readable::Kind::unreadable : Readable::Kind::file;
  }
  if (out.kind == Readable::Kind::folder || out.kind == Readable::Kind::file) out.fd = std::move(fd);
  return out;
}

// The O_PATH route: reach the entry (links followed), look at it, and only then open a folder or
// a regular file for reading through its /proc/self/fd link.
Readable open_by_path(int at_fd, const char* name, std::optional<dev_t> folder_dev) {
  UniqueFd reached(openat(at_fd, name, O_PATH | O_CLOEXEC));
  if (!reached) return {};
  struct stat info {};
  if (fstat(reached.get(), &info) != 0) return {};
  Readable out;
  out.info = info;
  const bool folder = S_ISDIR(info.st_mode);
  if (!folder && !S_ISREG(info.st_mode)) return out;
  const std::string link = "/proc/self/fd/" + std::to_string(reached.get());
  UniqueFd opened(open(link.c_str(), folder ? folder_flags : file_flags));
  if (!opened) {
    out.kind = folder ? Readable::Kind::unlistable_folder : Readable::Kind::unreadable;
    return out;
  }
  return classify(std::move(opened), info, !folder_dev || *folder_dev != info.st_dev);
}

}  // namespace

Readable open_readable(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return {};
  return open_by_path(AT_FDCWD, std::string(path).c_str(), std::nullopt);
}

Readable open_readable_at(int folder_fd, const char* name, unsigned char type, dev_t folder_dev) {
  // Entries the listing calls files or folders are opened at once; whatever goes wrong (a link
  // swapped in, a mode that refuses) takes the longer route.
  if (type == DT_REG || type == DT_DIR) {
    const int flags = (type == DT_DIR ? folder_flags : file_flags) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    UniqueFd fd(openat(folder_fd, name, flags));
    struct stat info {};
    if (fd && fstat(fd.get(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
      return classify(std::move(fd), info, info.st_dev != folder_dev);
    }
  }
  return open_by_path(folder_fd, name, folder_dev);
}

}  // namespace orvik::platform
