/*
 * Runs the Windows counters script and merges its JSON into the GPU list and the per-process
 * loads. Three lists arrive under the keys e, m and v: engine loads, memory use and video
 * controllers. Loads and memory are gathered per luid, the adapter key cut out of each counter
 * name, and adapters are then paired with controllers by position. An adapter whose name matches
 * an NVIDIA entry enriches that entry; any other becomes a new one.
 */
#include "system_monitor/gpu/windows_gpu_counters.h"

#include <algorithm>
#include <map>
#include <optional>

#include "system_monitor/gpu/gpu_entry.h"
#include "system_monitor/gpu/nvidia_smi.h"
#include "system_monitor/gpu/parse_number.h"
#include "util/powershell_json.h"

namespace orvik::system_monitor {

namespace {

std::string text_field(const Json& item, const char* key) {
  if (!item.is_object()) return {};
  auto it = item.find(key);
  return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// None covers a missing key as well as a value of another type, so callers choose their own
// default.
std::optional<double> number_field(const Json& item, const char* key) {
  if (!item.is_object()) return std::nullopt;
  auto it = item.find(key);
  if (it == item.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The text after the first `marker` up to the next `marker` or the end; none without a marker.
std::optional<std::string> between(const std::string& name, std::string_view marker) {
  const std::size_t at = name.find(marker);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + marker.size();
  const std::size_t next = name.find(marker, start);
  return name.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

// Cuts "0x0_0x1_phys_0_eng_0" down to "0x0_0x1". Without "_phys" the whole text is kept, since
// substr then runs to the end.
std::string before_phys(const std::string& part) { return part.substr(0, part.find("_phys")); }

// Takes a JSON number or a string holding one; whatever else it finds counts as 0, so one odd item
// cannot spoil a sum.
double memory_value(const Json& item, const char* key) {
  if (!item.is_object()) return 0;
  auto it = item.find(key);
  if (it == item.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return parse_number_trimmed(it->get<std::string>()).value_or(0);
  return 0;
}

Json copied_or_null(const Json& controller, const char* key) {
  if (!controller.is_object()) return nullptr;
  auto it = controller.find(key);
  return it != controller.end() ? *it : Json(nullptr);
}

}  // namespace

std::vector<std::string> windows_gpu_args() {
  return {"-NoProfile", "-NonInteractive", "-Command", std::string(WINDOWS_GPU_SCRIPT)};
}

// PowerShell's JSON may give a single result as a bare object instead of an array, so a lone value
// becomes a list of one. A missing or null key gives an empty list.
std::vector<Json> value_as_list(const Json& value, std::string_view key) {
  if (!value.is_object()) return {};
  auto it = value.find(std::string(key));
  if (it == value.end() || it->is_null()) return {};
  if (it->is_array()) return std::vector<Json>(it->begin(), it->end());
  return {*it};
}

void merge_windows_gpu_counters(const Json& root, std::vector<Json>& gpus, Json& procs,
                                std::uint64_t total_memory) {
  // Keeps adapters in the order they are first seen. The maps sort by key, so they could not
  // supply the positions used to pair adapters with controllers below.
  std::vector<std::string> adapter_order;
  std::map<std::string, Json> engine_load;
  std::map<std::string, std::pair<double, double>> adapter_memory;
  std::map<std::uint32_t, std::map<std::string, double>> process_load;

  for (const Json& item : value_as_list(root, "e")) {
    const std::string name = text_field(item, "Name");
    const double load = number_field(item, "UtilizationPercentage").value_or(0);
    // For "pid_1234_luid_0x0_0x1_phys_0_eng_0_engtype_3D" the luid becomes "0x0_0x1" and the type
    // "3D".
    const auto luid_part = between(name, "_luid_");
    if (!luid_part) continue;
    const std::string luid = before_phys(*luid_part);
    if (luid.empty()) continue;
    const std::string type = between(name, "engtype_").value_or("Other");
    if (std::find(adapter_order.begin(), adapter_order.end(), luid) == adapter_order.end())
      adapter_order.push_back(luid);
    Json& loads = engine_load.try_emplace(luid, Json::object()).first->second;
    const double before = loads.contains(type) ? number_or_zero(loads[type]) : 0.0;
    // Items of one engine type add up across processes but stop at 100: 70 and then 50 gives 100.
    loads[type] = gpu_number(std::min(100.0, before + load));
    if (name.size() >= 4 && name.starts_with("pid_")) {
      // The search starts after "pid_", so end is 8 in "pid_1234_luid_..." and the four characters
      // "1234" are read. An unreadable pid drops only the per-process share; the adapter's load is
      // already counted.
      const std::size_t end = name.find('_', 4);
      if (auto pid = read_pid(
              std::string_view(name).substr(4, end == std::string::npos ? std::string::npos : end - 4)))
        process_load[*pid][type] += load;
    }
  }

  // A process is rated by its busiest engine type, not by the sum of them: 3D 40 and VideoDecode
  // 25 gives 40. The cap is applied only here, and the result replaces an nvidia-smi figure for
  // the same pid.
  for (const auto& [pid, sums] : process_load) {
    double highest = 0;
    for (const auto& [type, sum] : sums) highest = std::max(highest, sum);
    procs[std::to_string(pid)] = gpu_number(std::min(highest, 100.0));
  }

  for (const Json& item : value_as_list(root, "m")) {
    const std::string name = text_field(item, "Name");
    // Memory names may begin with "luid_", so the marker has no leading underscore here. The key
    // still comes out in the same form as for the engine items.
    const auto part = between(name, "luid_");
    const std::string luid = part ? before_phys(*part) : std::string();
    // A new key starts at zero for both figures, and several items of one adapter add up. Memory
    // alone creates no entry, because adapter_order is filled only from the engine items.
    auto& [dedicated, shared] = adapter_memory[luid];
    dedicated += memory_value(item, "DedicatedUsage");
    shared += memory_value(item, "SharedUsage");
  }

  std::vector<Json> controllers;
  // Filtered before pairing, so a dropped controller does not take up a position. A controller
  // without a name stays in.
  for (const Json& item : value_as_list(root, "v"))
    if (text_field(item, "Name").find("Basic Render") == std::string::npos) controllers.push_back(item);

  // Half of the machine's memory is given as the shared total for each adapter: 16 GiB gives 8
  // GiB.
  const double shared_total = static_cast<double>(total_memory) * 0.5;
  for (std::size_t i = 0; i < adapter_order.size(); ++i) {
    const std::string& luid = adapter_order[i];
    // With more adapters than controllers, the extra ones get an empty object, which leads to the
    // name "GPU", a dedicated total of 0 and null driver fields.
    const Json controller = i < controllers.size() ? controllers[i] : Json::object();
    std::string name = text_field(controller, "Name");
    // The fallback applies only when Name is missing or not a string; a Name that is an empty
    // string stays empty.
    if (name.empty() &&
        !(controller.is_object() && controller.contains("Name") && controller["Name"].is_string()))
      name = "GPU";
    const Json loads = engine_load.contains(luid) ? engine_load[luid] : Json::object();
    const auto memory =
        adapter_memory.contains(luid) ? adapter_memory[luid] : std::pair<double, double>{0, 0};

    const bool nvidia_named = std::any_of(gpus.begin(), gpus.end(), [&](const Json& gpu) {
      return text_field(gpu, "name") == name && text_field(gpu, "vendor") == "nvidia";
    });
    if (nvidia_named) {
      Json& entry = *std::find_if(gpus.begin(), gpus.end(),
                                  [&](const Json& gpu) { return text_field(gpu, "name") == name; });
      // The engines object is replaced as a whole, while utilisation, dedicated memory,
      // temperature and driver keep nvidia-smi's values.
      entry["engines"] = loads;
      entry["shared_used"] = gpu_number(memory.second);
      entry["shared_total"] = gpu_number(shared_total);
      continue;
    }
    // The adapter's overall load is its busiest engine type: 3D 35 and Copy 10 gives 35. A null
    // load counts as 0.
    double util = 0;
    for (const auto& [type, value] : loads.items()) util = std::max(util, number_or_zero(value));
    gpus.push_back({{"id", luid},
                    {"vendor", "windows"},
                    {"name", name},
                    {"util", gpu_number(util)},
                    {"engines", loads},
                    {"ded_used", gpu_number(memory.first)},
                    {"ded_total", gpu_number(number_field(controller, "AdapterRAM").value_or(0))},
                    {"shared_used", gpu_number(memory.second)},
                    {"shared_total", gpu_number(shared_total)},
                    {"temp", nullptr},
                    {"driver", copied_or_null(controller, "DriverVersion")},
                    {"driver_date", copied_or_null(controller, "DriverDate")},
                    {"location", copied_or_null(controller, "PNPDeviceID")}});
  }
}

void collect_windows_gpus(const ProgramRunner& run, std::vector<Json>& gpus, Json& procs,
                          std::uint64_t total_memory) {
  const std::vector<std::string> args = windows_gpu_args();
  Json root = read_powershell_json(run("powershell", args));
  // Unusable output becomes an empty object, so the merge finds no adapters and leaves gpus and
  // procs as they were.
  if (!root.is_object()) root = Json::object();
  merge_windows_gpu_counters(root, gpus, procs, total_memory);
}

}  // namespace orvik::system_monitor
