#include "platform/system_info/sensors.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

namespace fs = std::filesystem;

namespace {

// The number after `prefix` in a name such as "hwmon3" or "temp2_input".
std::optional<std::uint64_t> number_after(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  return leading_number(name.substr(prefix.size()));
}

std::vector<std::pair<std::uint64_t, fs::path>> numbered(const fs::path& folder, std::string_view prefix,
                                                         std::string_view suffix) {
  std::vector<std::pair<std::uint64_t, fs::path>> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(suffix)) continue;
    if (auto n = number_after(name, prefix)) found.emplace_back(*n, it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<double> millidegrees(const fs::path& file) {
  const auto text = read_small_file(file);
  if (!text) return std::nullopt;
  const std::string_view value = trim(*text);
  long long milli = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milli);
  if (error != std::errc() || end == value.data()) return std::nullopt;
  return static_cast<double>(milli) / 1000.0;
}

}  // namespace

std::vector<Sensor> read_sensors(const fs::path& root) {
  std::vector<Sensor> sensors;
  for (const auto& [n, monitor] : numbered(under(root, "/sys/class/hwmon"), "hwmon", "")) {
    const std::string name(trim(read_small_file(monitor / "name").value_or("")));
    for (const auto& [index, input] : numbered(monitor, "temp", "_input")) {
      const auto celsius = millidegrees(input);
      if (!celsius) continue;
      const std::string stem = "temp" + std::to_string(index);
      const std::string label(trim(read_small_file(monitor / (stem + "_label")).value_or("")));
      sensors.push_back({.label = label.empty() ? name : name + " " + label,
                         .celsius = *celsius,
                         .critical = millidegrees(monitor / (stem + "_crit"))});
    }
  }
  return sensors;
}

}  // namespace orvik::platform::system_info
