#include "platform/system_info/memory.h"

#include <charconv>
#include <map>
#include <string>
#include <string_view>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

Memory read_memory(const std::filesystem::path& root) {
  std::map<std::string, std::uint64_t, std::less<>> kb;
  const std::string text = read_small_file(under(root, "/proc/meminfo")).value_or("");
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (auto value = leading_number(line.substr(colon + 1)))
      kb.emplace(std::string(line.substr(0, colon)), *value);
  }
  const auto bytes = [&](std::string_view key) {
    auto it = kb.find(key);
    return it == kb.end() ? 0 : it->second * 1024;
  };
  const std::uint64_t swap_total = bytes("SwapTotal");
  const std::uint64_t swap_free = bytes("SwapFree");
  return {.total = bytes("MemTotal"),
          .available = bytes("MemAvailable"),
          .swap_total = swap_total,
          .swap_used = swap_total > swap_free ? swap_total - swap_free : 0};
}

std::array<double, 3> read_load(const std::filesystem::path& root) {
  std::array<double, 3> load = {0, 0, 0};
  const std::string text = read_small_file(under(root, "/proc/loadavg")).value_or("");
  const auto fields = split_white_space(text);
  for (std::size_t i = 0; i < 3 && i < fields.size(); ++i) {
    double value = 0;
    const auto [end, error] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), value);
    if (error == std::errc()) load[i] = value;
  }
  return load;
}

}  // namespace orvik::platform::system_info
