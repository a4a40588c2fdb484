// Renaming without ever replacing what is at the new name (rename(2) would replace it).
#pragma once

#include <functional>
#include <string>

#include "file_manager/free_name.h"

namespace orvik::file_manager {

// renameat2(2) in the current folder: 0, or the errno.
using RenamePrimitive = std::function<int(const char* from, const char* to, unsigned flags)>;
int system_rename(const char* from, const char* to, unsigned flags);

// Moves `from` to `to` with RENAME_NOREPLACE: made, taken (something is at `to`), or the
// operating system's text. Where the file system refuses the flag (EINVAL, ENOSYS: NFS, many
// FUSE systems) the name is reserved first (an empty folder for a folder, else an empty file,
// made exclusively) and the plain rename moves onto the reservation; when that fails, the
// reservation is removed before the failure is answered.
Result<Placed> rename_no_replace(const std::string& from, const std::string& to,
                                 const RenamePrimitive& primitive = system_rename);

}  // namespace orvik::file_manager
