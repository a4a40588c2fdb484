// Making and trusting the sign-in folder. In the shared temporary folder another local user could
// plant the folder (or a link to one) to steer or block this user's sign-in, so there it is made
// private (0700) and refused when it is a link or belongs to someone else. Elsewhere the folder is
// used as peers made it.
#pragma once

#include <filesystem>

#include "util/result.h"

namespace orvik::shared_signin {

// Creates `folder` with all missing parents; refuses an untrusted folder in the temporary folder.
Status make_signin_dir(const std::filesystem::path& folder);

// False when `folder` lies in the temporary folder and exists as a link or as another user's.
bool is_trusted_signin_dir(const std::filesystem::path& folder);

}  // namespace orvik::shared_signin
