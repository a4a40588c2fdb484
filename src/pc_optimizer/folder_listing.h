// One folder listed once and whole, kept open so that its entries are tested and moved by name
// relative to the folder that was listed, whatever happens to its path meanwhile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace orvik::pc_optimizer {

struct FolderListing {
  platform::UniqueFd fd;           // the folder itself
  std::vector<std::string> names;  // its entries in listing order, without "." and ".."
};

// Opens `path` as a folder (links followed; a file or a FIFO fails at once, never blocking) and
// reads all its names. A read error ends the listing with the names read before it. None when the
// folder cannot be opened ("" included).
std::optional<FolderListing> list_folder(const std::string& path);

}  // namespace orvik::pc_optimizer
