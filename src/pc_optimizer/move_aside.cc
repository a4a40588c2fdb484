#include "pc_optimizer/move_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/numbered_name.h"

namespace orvik::pc_optimizer {
namespace {

// 0, or the error of the rename.
int rename_no_replace(int from, const std::string& name, int to, const std::string& dest) {
  return renameat2(from, name.c_str(), to, dest.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// The first name under which the entry could be moved, when any.
std::optional<std::string> rename_to_free_name(int from, const std::string& name, int to) {
  int error = rename_no_replace(from, name, to, name);
  if (error == 0) return name;
  for (unsigned n = first_free_number; error == EEXIST && n <= last_free_number; ++n) {
    std::string numbered = numbered_name(name, n);
    error = rename_no_replace(from, name, to, numbered);
    if (error == 0) return numbered;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> move_aside(int from, const std::string& name, int to, platform::FileId tested) {
  auto used = rename_to_free_name(from, name, to);
  if (!used) return std::nullopt;
  struct stat moved {};
  const bool same =
      fstatat(to, used->c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && platform::file_id_of(moved) == tested;
  // Something took the name between the test and the rename: it goes back where it was. When it
  // cannot, it was moved all the same and is reported like any other move.
  if (!same && rename_no_replace(to, *used, from, name) == 0) return std::nullopt;
  return used;
}

}  // namespace orvik::pc_optimizer
