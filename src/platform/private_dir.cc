#include "platform/private_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/environment.h"
#include "platform/os_error.h"

namespace orvik::platform {

namespace {

constexpr mode_t private_mode = 0700;

std::unexpected<PrivateDirError> refuse(PrivateDirError::Kind kind, std::string os_text = {}) {
  return std::unexpected(PrivateDirError{kind, std::move(os_text)});
}

}  // namespace

std::filesystem::path temp_dir() {
  std::string dir = env_var("TMPDIR").value_or("");
  return dir.empty() ? std::filesystem::path("/tmp") : std::filesystem::path(dir);
}

std::expected<void, PrivateDirError> ensure_private_dir(const std::filesystem::path& path,
                                                        ExistingFolder existing) {
  bool created = ::mkdir(path.c_str(), private_mode) == 0;
  if (!created && errno != EEXIST) return refuse(PrivateDirError::Kind::failed, last_os_error());

  // Everything after this works on the opened folder, so the name cannot be swapped for a link
  // between the check and the change.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link (ELOOP) or a file (ENOTDIR) at the name is not a folder of the user's own.
    if (errno == ELOOP || errno == ENOTDIR) return refuse(PrivateDirError::Kind::not_private);
    return refuse(PrivateDirError::Kind::failed, last_os_error());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(PrivateDirError::Kind::failed, os_error_text(error));
  }
  if (info.st_uid != ::geteuid()) {
    ::close(fd);
    return refuse(PrivateDirError::Kind::not_private);
  }
  // A new folder is set to 0700 too: mkdir's mode passes through the umask.
  const bool tighten = created || existing == ExistingFolder::tighten;
  if (tighten && (info.st_mode & 07777) != private_mode && ::fchmod(fd, private_mode) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(PrivateDirError::Kind::failed, os_error_text(error));
  }
  ::close(fd);
  return {};
}

}  // namespace orvik::platform
