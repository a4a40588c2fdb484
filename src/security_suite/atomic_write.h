// Files written whole or not at all: the bytes go to a new hidden file beside the name, which is
// then renamed over it. A link standing at the name is replaced, never written through.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "security_suite/security_suite_state.h"
#include "util/result.h"

namespace orvik::security_suite {

// Puts `bytes` at `folder`/`name` as a 0600 file, making `folder` (and its missing parents)
// first. The folder must end up the user's own with mode 0700: a link, a file or another
// user's folder there means no copy. Failures are only reported, never partly done.
Status place_quarantine_copy(const std::filesystem::path& folder, const std::string& name,
                             std::string_view bytes);

// Writes the record's bytes back to its `original` path (relative to the working folder now),
// only into the folder it was quarantined from, reached without a link (original_folder.h).
// When a regular file there already holds them, nothing is written. Otherwise the new file gets
// the permission bits (never set-id or sticky) of the regular file it replaces, else the
// record's; as root also its owner and group, else only the group where the user may set it.
// On failure nothing is left behind.
Status restore_held_file(const QuarantinedFile& record);

}  // namespace orvik::security_suite
