// Starting an installed program of the suite from its file or its folder.
//
// The path is resolved first (every link, "." and ".." taken away) and every rule applies to the
// resolved path: it must mention the product or be the program of an entry the installed list
// shows (an AppImage the catalogue installed, say), and it must not lie in the download folders
// ("orvik-sendal", "orvik-update" and their sub-folders under the temporary folder), whose files
// no install has verified. A file is started the way the desktop would: a desktop entry through
// GIO when the installed list shows it, an executable regular file by itself, anything else
// handed to "xdg-open". A folder starts its first program file (program_files_iter) in
// code-point order of the names, under the same rules.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvik::sendal {

// The entries of `folder` (not its subfolders) that count as programs: regular files, links
// followed, with their owner's execute bit, whose names, lower-cased, do not start with "unins".
// In listing order; an entry that cannot be read is skipped. A folder that cannot be listed
// fails with the operating system's text.
Result<std::vector<std::filesystem::path>> program_files_iter(const std::filesystem::path& folder);

// The launch command's work. `path` may be wrapped in double quotes; a relative path is taken
// from the working folder. Fails with "not a Orvik program" (the resolved path is no installed
// entry's program and, like the text of a path that is not there, does not mention the product),
// "not installed" (nothing is there,
// it lies in a download folder, or it is a desktop entry the installed list does not show),
// "no program in this folder", or the text of a failed listing or start.
Status launch_installed_program(std::string_view path);

}  // namespace orvik::sendal
