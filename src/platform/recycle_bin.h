// The user's recycle bin: the freedesktop trash, through GIO, from which a file manager can
// restore what was moved there.
#pragma once

#include <span>
#include <string>

#include "util/result.h"

namespace orvik::platform {

// Moves every path, file or folder, to the trash. Every path is checked first, so a bad list
// moves nothing: a NUL byte or no final name ("/", "x/..") is "Invalid argument (os error 22)", a
// path that is not there (its own entry, links not followed) the operating system's text. Then
// each is moved in turn as the real path of its folder joined with its final name, so a link is
// moved itself, never its target. The first failure answers GIO's message; paths moved before
// it stay in the trash.
Status move_to_recycle_bin(std::span<const std::string> paths);

}  // namespace orvik::platform
