// The install folder of a Windows uninstall entry that gives none, found from its icon.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"

namespace orvik::sendal {

// The folder part of a Windows path ("\" or "/" separating, a drive "C:" or a share
// "\\server\share" in front): the text up to the component before the last one. "" for a bare
// name; none for an empty path or one that is only a drive, share or root. Doubled separators
// and "." components at the end of the folder part are dropped.
std::optional<std::string> windows_parent_folder(std::string_view path);

// `entry` with `location` filled in: when it has no non-empty text `location` but a text `icon`
// (such as "\"C:\Program Files\Orvik\app.exe\",0"), `location` becomes the folder of the icon's
// path, quotes at both ends and everything from the first "," removed. An icon with no folder
// part gives ""; an icon that is empty or a drive root leaves the entry as it was, and so does
// anything that is not an object.
Json fill_install_location(Json entry);

}  // namespace orvik::sendal
