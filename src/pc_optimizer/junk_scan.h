// opt_scan_junk's work: what the clean would try to move now, listed and left as it is.
#pragma once

#include "util/json.h"

namespace orvik::pc_optimizer {

// {"junk": [{"name": path text, "size": length, "type": source's word}, ...]} over every source's
// entries (junk_walk.h), leaving out the recycle folder RECYCLE_BIN names and whatever leads to
// it. The size follows links; a folder's is its own length, not what it holds. Entries in use
// are listed all the same. Written straight to its text: the answer may list 100,000 entries.
JsonText scan_junk();

}  // namespace orvik::pc_optimizer
