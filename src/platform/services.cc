#include "platform/services.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/hidden_capture.h"
#include "util/powershell_json.h"

namespace orvik::platform {

namespace {

const std::vector<std::string> list_units_args = {"list-units", "--type=service", "--all", "--no-pager",
                                                  "--output=json"};
const std::vector<std::string> list_unit_files_args = {"list-unit-files", "--type=service", "--no-pager",
                                                       "--output=json"};

std::string text_of(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string status_word(const std::string& active) {
  static const std::map<std::string, std::string, std::less<>> words = {{"active", "Running"},
                                                                        {"reloading", "Running"},
                                                                        {"activating", "StartPending"},
                                                                        {"deactivating", "StopPending"}};
  auto it = words.find(active);
  return it != words.end() ? it->second : "Stopped";
}

std::string start_type(const std::string& file_state, const std::string& load) {
  if (file_state == "enabled" || file_state == "enabled-runtime") return "Automatic";
  if (file_state == "masked" || file_state == "masked-runtime" || load == "masked") return "Disabled";
  return "Manual";
}

// "name@instance.service" -> "name@.service"; other names are their own template.
std::string template_of(const std::string& unit) {
  const std::size_t at = unit.find('@');
  const std::size_t dot = unit.rfind('.');
  if (at == std::string::npos || dot == std::string::npos || dot < at) return unit;
  return unit.substr(0, at + 1) + unit.substr(dot);
}

bool is_template(const std::string& unit) { return unit.find("@.") != std::string::npos; }

Json item(const std::string& name, const std::string& description, const std::string& status,
          const std::string& start) {
  return Json{{"Name", name},
              {"DisplayName", description.empty() ? name : description},
              {"Status", status},
              {"StartType", start}};
}

}  // namespace

Json services_from_systemctl(const Json& units, const Json& unit_files) {
  std::map<std::string, std::string> file_states;
  if (unit_files.is_array()) {
    for (const Json& line : unit_files)
      if (line.is_object()) file_states.emplace(text_of(line, "unit_file"), text_of(line, "state"));
  }
  auto file_state_of = [&](const std::string& unit) {
    auto it = file_states.find(unit);
    if (it == file_states.end()) it = file_states.find(template_of(unit));
    return it != file_states.end() ? it->second : std::string();
  };

  std::vector<Json> items;
  std::set<std::string> loaded;
  if (units.is_array()) {
    for (const Json& line : units) {
      if (!line.is_object()) continue;
      const std::string unit = text_of(line, "unit");
      const std::string load = text_of(line, "load");
      if (unit.empty() || !loaded.insert(unit).second || load == "not-found") continue;
      items.push_back(item(unit, text_of(line, "description"), status_word(text_of(line, "active")),
                           start_type(file_state_of(unit), load)));
    }
  }
  for (const auto& [unit, state] : file_states) {
    if (unit.empty() || loaded.contains(unit) || state == "alias" || is_template(unit)) continue;
    items.push_back(item(unit, "", "Stopped", start_type(state, "")));
  }
  std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
    return a["Name"].get_ref<const std::string&>() < b["Name"].get_ref<const std::string&>();
  });
  return Json(std::move(items));
}

Json list_services() {
  // Where systemd is not running systemctl prints nothing, and garbage reads as []: the unit files
  // are not asked for then (a running systemd always has services loaded).
  const Json units = read_powershell_json(run_hidden_capture("systemctl", list_units_args));
  if (!units.is_array() || units.empty()) return Json::array();
  const Json unit_files = read_powershell_json(run_hidden_capture("systemctl", list_unit_files_args));
  return services_from_systemctl(units, unit_files);
}

}  // namespace orvik::platform
