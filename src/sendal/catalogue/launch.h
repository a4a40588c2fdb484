// Starting an installed program of the suite from its file or its folder.
//
// A file is started the way the desktop would: a desktop entry through GIO, an executable
// regular file by itself, anything else handed to "xdg-open". A folder starts its first program
// file (program_files_iter) in code-point order of the names.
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

// Starts `file` and does not wait for it; the operating system's (or GIO's) text when it cannot.
Status open_program_file(const std::filesystem::path& file);

// The launch command's work. `path` may be wrapped in double quotes. Fails with "not a Orvik
// program" (it does not mention the product), "not installed" (nothing is there), "no program
// in this folder", or the text of a failed listing or start. A relative path is taken from the
// working folder.
Status launch_installed_program(std::string_view path);

}  // namespace orvik::sendal
