// Copying a file or a whole folder to a new name.
#pragma once

#include <string>
#include <string_view>

#include "file_manager/free_name.h"

namespace orvik::file_manager {

// Copies `source` to `target`, which must not exist: taken when something is at `target`
// already (nothing is done), else made, or the first error (what was copied before it stays).
//
// Links in the source are followed: a link to a file copies the file's content, a link to a
// folder becomes a real folder. Nothing on the target's side is followed: the target's folder is
// opened once, and every entry is made relative to the folder it goes in, so another user who
// can write there and takes a new folder away gets nothing written through what they put at its
// name. The copy then ends with the system's text: "Not a directory (os error 20)" for a link,
// "Too many levels of symbolic links (os error 40)" for a folder of theirs, "No such file or
// directory (os error 2)" once the folder is gone.
//
// A file is created exclusively, gets the source's data (holes stay holes), its mode bits
// (& 0777) and its times; a file whose copy fails is removed. A folder is made (missing parents
// of the target too, under the umask) open to this user only, filled entry by entry, and then
// given the source's mode bits and times; one whose copy fails stays closed to others. FIFOs,
// sockets and devices below a folder are left out; as the source they answer "Operation not
// supported (os error 95)". A folder that this copy made, or one on the chain from the source
// down (a link back to an ancestor), is never entered: the copy ends with `into_itself` ("cannot
// copy a folder into itself").
Result<Placed> copy_recursive(const std::string& source, const std::string& target,
                              std::string_view into_itself);

// `path`'s folder and every missing folder above it (mode 0777 under the umask); existing
// folders are accepted. Each folder made is made in its parent's descriptor and opened without
// following a link, so a link put in its place on the way down is refused.
Status make_folders(const std::string& path);

}  // namespace orvik::file_manager
