// The clocks the system reader measures with, replaceable so tests can place readings in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace orvik::platform::system_info {

struct Clock {
  std::function<std::chrono::nanoseconds()> monotonic;  // CLOCK_MONOTONIC
  std::function<std::chrono::nanoseconds()> boottime;   // CLOCK_BOOTTIME: since the system started
  std::function<std::int64_t()> unix_seconds;           // wall clock, whole seconds since 1970

  // The system's own clocks.
  static Clock system();
};

}  // namespace orvik::platform::system_info
