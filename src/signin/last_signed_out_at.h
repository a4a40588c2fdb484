// LAST_SIGNED_OUT_AT: the sign-out marker value (milliseconds since 1970) that this process has
// already acted on. The watcher thread and the focus handler may check at the same moment, so
// the value is only ever raised with a compare-and-swap: one of them acts on a new marker, and
// the value never goes back.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvik::signin {

extern std::atomic<std::int64_t> LAST_SIGNED_OUT_AT;

// Raises LAST_SIGNED_OUT_AT to `marker` when it is greater. True only for the one caller whose
// swap moved the value to `marker`: that caller has news to act on.
bool raise_last_signed_out_at(std::int64_t marker);

}  // namespace orvik::signin
