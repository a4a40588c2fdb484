#include "signin/last_signed_out_at.h"

namespace orvik::signin {

std::atomic<std::int64_t> LAST_SIGNED_OUT_AT{0};

bool raise_last_signed_out_at(std::int64_t marker) {
  std::int64_t seen = LAST_SIGNED_OUT_AT.load();
  while (marker > seen) {
    // A lost swap reloads `seen`; the loop ends as soon as another caller got there first.
    if (LAST_SIGNED_OUT_AT.compare_exchange_weak(seen, marker)) return true;
  }
  return false;
}

}  // namespace orvik::signin
