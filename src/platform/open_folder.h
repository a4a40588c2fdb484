// Reaching a folder without following a link anywhere on the way, for work below a folder that
// another user may have changed since its path was given.
//
//   auto folder = open_folder_without_links("/srv/drop/incoming");
//   if (folder) openat(folder->get(), "name", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
#pragma once

#include <string_view>

#include "platform/unique_fd.h"
#include "util/result.h"

namespace orvik::platform {

// An O_PATH descriptor of the folder `path` names, reached one component at a time from "/" (an
// absolute path) or the working folder (a relative one), none of them followed when it is a
// link: a link on the way answers "Not a directory (os error 20)". Empty and "." components are
// skipped; ".." is the parent of the folder reached so far. A path holding a NUL is refused as
// "Invalid argument (os error 22)".
Result<UniqueFd> open_folder_without_links(std::string_view path);

}  // namespace orvik::platform
