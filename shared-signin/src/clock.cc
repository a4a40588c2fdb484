/*
 * Reads the wall clock, so a clock set back makes later results smaller than earlier ones.
 */
#include "shared_signin/clock.h"

#include <chrono>

namespace orvik::shared_signin {

std::int64_t now_ms() {
  auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  if (since_1970.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_1970).count();
}

}  // namespace orvik::shared_signin
