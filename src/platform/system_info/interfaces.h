// Network interfaces and their byte counters, from /sys/class/net.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::platform::system_info {

struct ByteCounts {
  std::uint64_t rx = 0;
  std::uint64_t tx = 0;
};

struct NetworkInterface {
  std::string name;  // the kernel's name
  bool is_virtual = false;
};

// The interfaces whose carrier is up and whose hardware address is set (not all zeros), in
// name order. An interface is virtual when its name says so (below) or its device lives under
// /sys/devices/virtual.
std::vector<NetworkInterface> list_interfaces(const std::filesystem::path& root = {});

// The received and sent byte totals; none when either cannot be read.
std::optional<ByteCounts> read_byte_counts(const std::filesystem::path& root, const std::string& name);

// The name rule: begins with "vEthernet" (exact case) or its lower-cased form holds "loopback".
bool has_virtual_name(std::string_view name);

}  // namespace orvik::platform::system_info
