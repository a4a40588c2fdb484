/*
 * Creates the sign-in folder and decides whether an existing one may be used. Both functions ask
 * is_shared_temp_signin_dir first, and only a folder in the temporary directory gets the strict
 * treatment.
 */
#include "private_folder.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os_error.h"
#include "platform/private_dir.h"
#include "signin_locations.h"

namespace orvik::shared_signin {
namespace {

Status create_with_parents(const std::filesystem::path& folder) {
  // An existing folder sets no error, so repeated calls succeed.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return fail(platform::os_error_text(error.value()));
  return ok();
}

}  // namespace

Status make_signin_dir(const std::filesystem::path& folder) {
  if (!is_shared_temp_signin_dir(folder)) return create_with_parents(folder);
  // Only the last folder is made private; its parents are created in the ordinary way.
  if (auto parents = create_with_parents(folder.parent_path()); !parents) return parents;
  // Peers of the suite may have made the folder already; theirs is kept as it is.
  auto made = platform::ensure_private_dir(folder, platform::ExistingFolder::keep);
  if (made) return ok();
  if (made.error().kind == platform::PrivateDirError::Kind::failed) return fail(made.error().os_text);
  return fail(fmt::format("the sign-in folder {} is a link or not this user's own", folder.string()));
}

bool is_trusted_signin_dir(const std::filesystem::path& folder) {
  if (!is_shared_temp_signin_dir(folder)) return true;
  struct stat info {};
  // lstat looks at a link itself instead of its target. A folder that does not exist yet is
  // accepted, while other errors, such as a denied search, count as untrusted.
  if (lstat(folder.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace orvik::shared_signin
