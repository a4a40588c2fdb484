// Memory figures from /proc/meminfo and the load averages from /proc/loadavg.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace orvik::platform::system_info {

struct Memory {                  // bytes
  std::uint64_t total = 0;       // MemTotal
  std::uint64_t available = 0;   // MemAvailable
  std::uint64_t swap_total = 0;  // SwapTotal
  std::uint64_t swap_used = 0;   // SwapTotal - SwapFree
};

// Figures that cannot be read are 0.
Memory read_memory(const std::filesystem::path& root = {});

// The 1-, 5- and 15-minute load averages; 0 each when unreadable.
std::array<double, 3> read_load(const std::filesystem::path& root = {});

}  // namespace orvik::platform::system_info
