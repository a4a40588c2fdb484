// Reading a file whole into a quarantine record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "security_suite/security_suite_state.h"

namespace orvik::security_suite {

// The regular file at `path` (links followed) read whole, with its permission bits, owner,
// group and the folder that holds it (original_folder.h); none when it is not a regular file
// that can be read (see platform/open_readable.h), or when its content cannot be held in memory:
// its size, at open or as read so far, passes half of the memory the system reports available,
// or the allocation fails.
std::optional<QuarantinedFile> read_held_file(std::string_view path);

// Whether the regular file `name` of the folder open as `folder_fd` (a link there followed)
// holds exactly `bytes`.
bool holds_exactly(int folder_fd, const std::string& name, std::string_view bytes);

}  // namespace orvik::security_suite
