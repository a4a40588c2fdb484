#include "platform/system_info/clock.h"

#include <time.h>

namespace orvik::platform::system_info {

namespace {

std::chrono::nanoseconds read_clock(clockid_t id) {
  timespec now{};
  ::clock_gettime(id, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

Clock Clock::system() {
  return {.monotonic = [] { return read_clock(CLOCK_MONOTONIC); },
          .boottime = [] { return read_clock(CLOCK_BOOTTIME); },
          .unix_seconds = [] { return static_cast<std::int64_t>(::time(nullptr)); }};
}

}  // namespace orvik::platform::system_info
