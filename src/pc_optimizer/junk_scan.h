// opt_scan_junk's work: what the clean would try to move now, listed and left as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/json.h"

namespace orvik::pc_optimizer {

// One listed entry: {"name": its path text, "size": its length (links followed; a folder's own
// length, not what it holds), "type": its source's word}.
struct JunkEntry {
  std::string name;
  std::uint64_t size = 0;
  std::string_view type;

  Json to_json() &&;
};

// {"junk": [JunkEntry, ...]} over every source's entries (junk_walk.h), leaving out the recycle
// folder RECYCLE_BIN names and whatever leads to it. Entries in use are listed all the same.
Json scan_junk();

}  // namespace orvik::pc_optimizer
