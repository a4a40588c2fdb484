// opt_clean's work: every entry the scan would list, moved aside into the recycle folder that
// RECYCLE_BIN names. Nothing is deleted, copied or replaced.
#pragma once

#include <string>

#include "util/json.h"

namespace orvik::pc_optimizer {

// One moved entry: {"moved_to": RECYCLE_BIN's text, "/" and the name it now has there (a numbered
// one when its own was taken), "name": its path text before the move}.
struct CleanedEntry {
  std::string moved_to;
  std::string name;

  Json to_json() const;
};

// {"cleaned": [CleanedEntry, ...]} in the scan's order. RECYCLE_BIN is read for each entry; an
// entry moves only when it names a folder the user owns, the entry is not that folder or a way to
// it, and no process holds the entry (read once, just before the first move; folders count as
// held when anything below them is). An entry is listed once it has moved and is still the entry
// that was tested.
Json clean_junk();

}  // namespace orvik::pc_optimizer
