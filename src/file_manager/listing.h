// fm_list: one folder's entries in display order.
#pragma once

#include <string>

#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager {

// {entries, parent, path}: every entry of the folder `path` that can be read, as FileEntry
// objects in compare_listing_entries order, the path's parent (null for "/"), and the path as
// given. A folder that cannot be opened answers the operating system's text ("" is "No such
// file or directory (os error 2)"), a NUL in the path "Invalid argument (os error 22)".
// Written straight to its text: a folder of 100,000 entries is a 22 MB answer.
Result<JsonText> fm_list(const std::string& path);

}  // namespace orvik::file_manager
