// The clock that stamps records and sign-out markers.
#pragma once

#include <cstdint>

namespace orvik::shared_signin {

// Milliseconds since 1970-01-01 00:00 UTC from the system clock (truncated); 0 before 1970.
std::int64_t now_ms();

}  // namespace orvik::shared_signin
