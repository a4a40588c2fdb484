// The commands that change the file system: new files and folders, renames, copies, moves and
// the trash. None ever replaces an entry; see free_name.h.
#pragma once

#include <string>
#include <vector>

#include "file_manager/no_replace_rename.h"
#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager {

// {path}: an empty file (mode 0666 under the umask) at the first free name of `path`; its
// folder is not made.
Result<Json> fm_new_file(const std::string& path);

// {path}: a folder at the first free name of `path`, missing folders above it made too.
Result<Json> fm_mkdir(const std::string& path);

// {path}: `path` renamed to `name` in its own folder. "invalid name" for an empty name or one
// holding / \ : * ? " < > | or a NUL; "a file with this name already exists" when anything, a
// dangling link too, is at the new name.
Result<Json> fm_rename(const std::string& path, const std::string& name,
                       const RenamePrimitive& primitive = system_rename);

// {done}: each source copied into the folder `dest` at the first free name of its own name.
// "bad source" for a source with no final name, "cannot copy a folder into itself"; the first
// failure ends the command, and what was copied before it stays.
Result<Json> fm_copy(const std::vector<std::string>& sources, const std::string& dest);

// {done}: each source moved into `dest` the same way, by a rename where it can be, else by a
// copy whose source then goes to the trash (the copy stays when that fails, and the trash's
// text is the answer). "cannot move a folder into itself".
Result<Json> fm_move(const std::vector<std::string>& sources, const std::string& dest,
                     const RenamePrimitive& primitive = system_rename);

// {done}: every path moved to the trash in one call, or the trash's text (nothing moved when a
// path is bad).
Result<Json> fm_trash(const std::vector<std::string>& paths);

}  // namespace orvik::file_manager
