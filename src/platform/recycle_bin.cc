#include "platform/recycle_bin.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/os_error.h"
#include "util/path_rules.h"

namespace orvik::platform {
namespace {

Status check_path(const std::string& path) {
  if (path.find('\0') != std::string::npos || !final_name(posix_path_rules, path))
    return fail(os_error_text(EINVAL));
  struct stat own;
  if (::lstat(path.c_str(), &own) != 0) return fail(last_os_error());
  return ok();
}

// GIO resolves ".." by its text, which is wrong below a link; the folder's real path is not.
Result<std::string> trash_path(const std::string& path) {
  const std::string folder = parent_path(posix_path_rules, path).value_or("");
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.empty() ? "." : folder.c_str(), nullptr),
                                                   &std::free);
  if (!real) return fail(last_os_error());
  return join_path(posix_path_rules, real.get(), *final_name(posix_path_rules, path));
}

Status trash_one(const std::string& path) {
  auto resolved = trash_path(path);
  if (!resolved) return fail(resolved.error());
  GFile* file = g_file_new_for_path(resolved->c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved) return ok();
  std::string text = error ? error->message : "cannot move to the trash";
  if (error) g_error_free(error);
  return fail(std::move(text));
}

}  // namespace

Status move_to_recycle_bin(std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    if (auto checked = check_path(path); !checked) return checked;
  }
  for (const std::string& path : paths) {
    if (auto moved = trash_one(path); !moved) return moved;
  }
  return ok();
}

}  // namespace orvik::platform
