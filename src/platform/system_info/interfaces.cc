#include "platform/system_info/interfaces.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

namespace fs = std::filesystem;

namespace {

bool has_hardware_address(std::string_view address) {
  address = trim(address);
  if (address.empty()) return false;
  return address.find_first_not_of("0:") != std::string_view::npos;
}

}  // namespace

bool has_virtual_name(std::string_view name) {
  if (name.starts_with("vEthernet")) return true;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("loopback") != std::string::npos;
}

std::vector<NetworkInterface> list_interfaces(const fs::path& root) {
  std::vector<NetworkInterface> found;
  const fs::path net = under(root, "/sys/class/net");
  std::error_code error;
  for (fs::directory_iterator it(net, error), end; !error && it != end; it.increment(error)) {
    const fs::path folder = it->path();
    if (trim(read_small_file(folder / "carrier").value_or("")) != "1") continue;
    if (!has_hardware_address(read_small_file(folder / "address").value_or(""))) continue;
    const std::string name = folder.filename().string();
    std::error_code link_error;
    const std::string device = fs::read_symlink(folder, link_error).string();
    const bool virtual_device = device.find("devices/virtual/") != std::string::npos;
    found.push_back({.name = name, .is_virtual = virtual_device || has_virtual_name(name)});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return found;
}

std::optional<ByteCounts> read_byte_counts(const fs::path& root, const std::string& name) {
  const fs::path statistics = under(root, "/sys/class/net/" + name + "/statistics");
  const auto rx = read_number_file(statistics / "rx_bytes");
  const auto tx = read_number_file(statistics / "tx_bytes");
  if (!rx || !tx) return std::nullopt;
  return ByteCounts{.rx = *rx, .tx = *tx};
}

}  // namespace orvik::platform::system_info
