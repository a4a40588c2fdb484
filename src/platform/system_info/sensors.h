// Temperature sensors of the hardware monitors (/sys/class/hwmon).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvik::platform::system_info {

struct Sensor {
  std::string label;  // the monitor's name, plus " " and the sensor's label when it has one
  double celsius = 0;
  std::optional<double> critical;
};

// Every temp*_input that can be read, in monitor then sensor order.
std::vector<Sensor> read_sensors(const std::filesystem::path& root = {});

}  // namespace orvik::platform::system_info
