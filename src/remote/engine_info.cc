#include "remote/engine_info.h"

#include <string>

#include "util/text.h"

namespace orvik::remote {
namespace {

std::string_view first_object_line(std::string_view output) {
  while (true) {
    const std::size_t newline = output.find('\n');
    std::string_view line = output.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::string_view trimmed = trim(line); trimmed.starts_with('{')) return trimmed;
    if (newline == std::string_view::npos) return "{}";
    output.remove_prefix(newline + 1);
  }
}

}  // namespace

RemoteEngineInfo engine_not_found_info() { return Json{{"installed", false}}; }

RemoteEngineInfo read_remote_engine_info(std::string_view output) {
  Json info = Json::parse(first_object_line(output), nullptr, false);
  if (!info.is_object()) info = Json::object();
  info["installed"] = true;
  const auto service = info.find("service");
  const bool service_on = service != info.end() && service->is_boolean() && service->get<bool>();
  if (!service_on) info["id"] = nullptr;
  return info;
}

}  // namespace orvik::remote
