// The sign-in folder that every program of the suite computes the same way.
#pragma once

#include <filesystem>

namespace orvik::shared_signin {

// ORVIK_SIGNIN_DIR when set and not empty; otherwise XDG_RUNTIME_DIR (or, when that is unset or
// empty, the temporary folder) joined with "orvik-signin-" and the low 32 bits of the FNV-1a
// hash of HOME as 8 lower-case hex digits. Touches nothing on disk and cannot fail.
std::filesystem::path signin_dir();

}  // namespace orvik::shared_signin
