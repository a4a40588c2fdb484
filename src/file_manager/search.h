// fm_search: the entries below a folder whose names contain a text.
#pragma once

#include <cstdint>
#include <string>

#include "util/json.h"

namespace orvik::file_manager {

inline constexpr std::uint64_t default_search_limit = 500;

struct SearchBounds {
  std::uint64_t max_visits = 300'000;  // entries visited at the most
};

// {complete, entries}: a depth-first walk from `root` (the folder found last searched first)
// that tests every entry's lower-cased name for the lower-cased `query` ("" matches all) and
// answers the matches' FileEntry objects in the order found, at most `limit` of them. Folders are
// entered by their listed type, never through a link; folders that cannot be listed are passed
// over. `complete` is false when the visits or the limit cut the walk short (a walk whose
// matches number exactly `limit` included). A NUL in `root` or `query` matches nothing.
JsonText fm_search(const std::string& root, const std::string& query, std::uint64_t limit,
                   const SearchBounds& bounds = {});

}  // namespace orvik::file_manager
