#include "system_monitor/windows_script.h"

#include <limits>
#include <optional>

namespace orvik::system_monitor {

namespace {

std::optional<std::uint32_t> as_pid(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
  } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    const auto n = value.get<std::int64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::uint32_t> pids_from_window_script(const Json& printed) {
  std::vector<std::uint32_t> pids;
  if (printed.is_array()) {
    for (const Json& element : printed)
      if (auto pid = as_pid(element)) pids.push_back(*pid);
  } else if (auto pid = as_pid(printed)) {
    pids.push_back(*pid);
  }
  return pids;
}

}  // namespace orvik::system_monitor
