// Whether a copy or move of `source` into the folder `dest` would put the source inside itself.
#pragma once

#include <string>

namespace orvik::file_manager {

enum class SourceLinks { follow, as_they_stand };

// True when `dest` is `source` or below it by the text (component by component, nothing
// resolved: "a/./b" is below "a"), or when the source is a folder (a link to one counts when
// `links` is follow) and `dest`, or its nearest existing folder, is that folder or lies below it
// on disk (by device and inode, walking up ".."), whatever links or spellings lead there.
bool lands_inside_itself(const std::string& source, const std::string& dest, SourceLinks links);

}  // namespace orvik::file_manager
