// Where the sign-in folder lies, for the checks that depend on it.
#pragma once

#include <filesystem>

namespace orvik::shared_signin {

// Whether `folder` is the fall-back in the temporary folder, which other local users can write
// to; such a folder must be private to this user before it is trusted.
bool is_shared_temp_signin_dir(const std::filesystem::path& folder);

}  // namespace orvik::shared_signin
