// fm_props: one entry's FileEntry, and for a folder the totals of everything below it.
#pragma once

#include <cstdint>
#include <string>

#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager {

struct PropsBounds {
  std::uint64_t max_visits = 400'000;  // entries counted at the most; the totals stop there
};

// The path's FileEntry, or "not found" when its own entry cannot be read (or the path holds a
// NUL). A folder (a link to one followed) gets `contains` {bytes, dirs, files}: every entry
// below it by its own metadata, links (to folders too) counted as files of their own length and
// never entered, folders that cannot be listed passed over, the root itself not counted.
Result<Json> fm_props(const std::string& path, const PropsBounds& bounds = {});

}  // namespace orvik::file_manager
