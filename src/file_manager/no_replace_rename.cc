#include "file_manager/no_replace_rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace orvik::file_manager {
namespace {

using platform::last_os_error;
using platform::os_error_text;

// An empty entry of the kind `from` is, made at `to` only if nothing is there.
Result<Placed> reserve(const std::string& from, const std::string& to, bool& folder) {
  struct stat own;
  if (::lstat(from.c_str(), &own) != 0) return fail(last_os_error());
  folder = S_ISDIR(own.st_mode);
  const int made =
      folder ? ::mkdir(to.c_str(), 0700) : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made < 0) {
    if (errno == EEXIST) return Placed::taken;
    return fail(last_os_error());
  }
  if (!folder) ::close(made);
  return Placed::made;
}

}  // namespace

int system_rename(const char* from, const char* to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags) == 0 ? 0 : errno;
}

Result<Placed> rename_no_replace(const std::string& from, const std::string& to,
                                 const RenamePrimitive& primitive) {
  const int error = primitive(from.c_str(), to.c_str(), RENAME_NOREPLACE);
  if (error == 0) return Placed::made;
  if (error == EEXIST) return Placed::taken;
  if (error != EINVAL && error != ENOSYS) return fail(os_error_text(error));

  bool folder = false;
  auto reserved = reserve(from, to, folder);
  if (!reserved || *reserved == Placed::taken) return reserved;
  if (const int plain = primitive(from.c_str(), to.c_str(), 0); plain != 0) {
    // Only the empty entry made just now goes; rmdir and unlink leave anything else alone.
    if (folder)
      ::rmdir(to.c_str());
    else
      ::unlink(to.c_str());
    return fail(os_error_text(plain));
  }
  return Placed::made;
}

}  // namespace orvik::file_manager
