// The clean's one move: an entry renamed into the recycle folder without replacing anything.
#pragma once

#include <optional>
#include <string>

#include "platform/file_id.h"

namespace orvik::pc_optimizer {

// Renames `name` in the folder `from` into the folder `to` (RENAME_NOREPLACE), under its own name
// or, while that is taken, "stem (n).ext" for n from 2 to 9999. A link moves as a link. Any other
// failure (another device, a file system that refuses the flag, a folder holding `to`, no access,
// a mount point, a name too long) leaves the entry where it is: nothing is copied, deleted or
// replaced. After the rename the moved entry must still be `tested`; a different one is put back.
// Gives the name the entry now has in `to`; none when it did not move (or was put back).
std::optional<std::string> move_aside(int from, const std::string& name, int to, platform::FileId tested);

}  // namespace orvik::pc_optimizer
