#include "security_suite/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <random>

#include "platform/os_error.h"
#include "platform/private_dir.h"
#include "platform/unique_fd.h"
#include "security_suite/held_file.h"
#include "security_suite/original_folder.h"

namespace orvik::security_suite {
namespace {

using platform::os_status;
using platform::UniqueFd;

// A hidden name for the temporary file that nothing else would choose (and that stays short
// whatever the final name's length).
std::string temporary_name() {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return ".orvik-" + std::to_string(getpid()) + "-" + std::to_string(salt) + "-" + std::to_string(counter++);
}

// Writes `bytes` to a new file in the folder `dir_fd`, lets `finish` set its attributes, makes it
// durable and renames it over `name`. The temporary file is removed on any failure.
Status replace_at(int dir_fd, const std::string& name, std::string_view bytes,
                  const std::function<Status(int fd)>& finish) {
  std::string temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temporary = temporary_name();
    file = UniqueFd(
        openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file && errno != EEXIST) return fail(platform::last_os_error());
  }
  if (!file) return fail(platform::os_error_text(EEXIST));
  Status written = platform::write_all(file.get(), bytes);
  if (written) written = finish(file.get());
  if (written && fsync(file.get()) != 0) written = fail(platform::last_os_error());
  if (written) written = file.close();
  if (written && renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) != 0) {
    written = fail(platform::last_os_error());
  }
  if (!written) unlinkat(dir_fd, temporary.c_str(), 0);
  return written;
}

}  // namespace

Status place_quarantine_copy(const std::filesystem::path& folder, const std::string& name,
                             std::string_view bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (auto made = platform::ensure_private_dir(folder, platform::ExistingFolder::tighten); !made) {
    return fail("the quarantine folder is not private: " + made.error().os_text);
  }
  const UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return fail(platform::last_os_error());
  // Looked at again through the descriptor the copy is written under.
  struct stat info {};
  if (fstat(dir.get(), &info) != 0) return fail(platform::last_os_error());
  if (info.st_uid != geteuid() || (info.st_mode & 07777) != 0700)
    return fail("the quarantine folder is not private");
  return replace_at(dir.get(), name, bytes, [](int) { return ok(); });
}

Status restore_held_file(const QuarantinedFile& record) {
  const auto place = original_place(record.original);
  if (!place) return fail(platform::os_error_text(EINVAL));
  const auto dir = reopen_original_folder(*place, record.folder);
  if (!dir) return fail(dir.error());
  const std::string& name = place->name;
  if (holds_exactly(dir->get(), name, record.data)) return ok();

  // The regular file that stands at the name now gives its attributes; else the record does.
  mode_t mode = record.mode;
  uid_t owner = record.owner;
  gid_t group = record.group;
  struct stat there {};
  if (fstatat(dir->get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode)) {
    mode = there.st_mode;
    owner = there.st_uid;
    group = there.st_gid;
  }
  return replace_at(dir->get(), name, record.data, [&](int fd) -> Status {
    if (geteuid() == 0) {
      if (auto owned = os_status(fchown(fd, owner, group)); !owned) return owned;
    } else if (fchown(fd, static_cast<uid_t>(-1), group) != 0) {
      // The group is kept only where the user may set it; a refusal leaves the user's own.
    }
    return os_status(fchmod(fd, mode & 0777));
  });
}

}  // namespace orvik::security_suite
