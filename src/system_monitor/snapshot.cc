/*
 * Refreshes the shared state and then builds one JSON object from it, together with load, sensor
 * and operating-system facts read on the spot. The state's lock is held from the first refresh to
 * the finished object, so its parts belong to the same snapshot. Network rates need two readings:
 * the state keeps the previous and latest counters and the time of the last snapshot, and each
 * call moves all of them forward. The helpers above the entry point only convert values and change
 * no state.
 */
#include "system_monitor/snapshot.h"

#include <algorithm>
#include <cmath>

#include "platform/system_info/os_facts.h"
#include "platform/system_info/sensors.h"
#include "system_monitor/json_numbers.h"

namespace orvik::system_monitor {

namespace {

Json cpu_json(const info::Processors& processors) {
  Json cores = Json::array();
  std::uint64_t mhz_sum = 0;
  for (const info::Processor& p : processors.list) {
    cores.push_back({{"mhz", p.mhz}, {"usage", float_number(p.usage)}});
    mhz_sum += p.mhz;
  }
  const std::uint64_t count = processors.list.size();
  // A nonzero overall clock wins; otherwise it is the mean of the cores, rounded down, so 3000 and
  // 2001 give 2500. The count is tested first because an empty list would divide by zero.
  const std::uint64_t mhz = processors.mhz != 0 ? processors.mhz : count == 0 ? 0 : mhz_sum / count;
  return {{"brand", processors.list.empty() ? Json("") : system_text(processors.list.front().brand)},
          {"cores", std::move(cores)},
          {"logical", count},
          {"mhz", mhz},
          {"physical", processors.physical ? Json(*processors.physical) : Json(nullptr)},
          {"usage", float_number(processors.usage)}};
}

// "used" is what is not available: 16000 total with 4000 available gives 12000. If the available
// figure is the larger one the answer is 0, since the unsigned subtraction would wrap.
Json memory_json(const info::Memory& memory) {
  return {{"available", memory.available},
          {"swap_total", memory.swap_total},
          {"swap_used", memory.swap_used},
          {"total", memory.total},
          {"used", memory.total > memory.available ? memory.total - memory.available : 0}};
}

// 5000 then 8000 bytes over 2 seconds gives 1500, fractions dropped. A counter that stood still or
// was reset to a lower value gives 0. `seconds` must be above zero, which the caller's lower bound
// ensures.
std::uint64_t rate(std::uint64_t previous, std::uint64_t latest, double seconds) {
  if (latest <= previous) return 0;
  return static_cast<std::uint64_t>(std::floor(static_cast<double>(latest - previous) / seconds));
}

Json disk_json(const info::Volume& volume) {
  return {{"free", volume.free},
          {"fs", system_text(volume.fs)},
          {"kind", volume.kind},
          {"mount", system_text(volume.mount)},
          {"name", system_text(volume.name)},
          {"removable", volume.removable},
          {"total", volume.total}};
}

Json network_json(const NetworkCounters& counters, double seconds) {
  return {{"name", system_text(counters.interface.name)},
          {"rx_per_s", rate(counters.previous.rx, counters.latest.rx, seconds)},
          {"rx_total", counters.latest.rx},
          {"tx_per_s", rate(counters.previous.tx, counters.latest.tx, seconds)},
          {"tx_total", counters.latest.tx},
          {"virtual", counters.interface.is_virtual}};
}

Json temps_json(const std::vector<info::Sensor>& sensors) {
  Json temps = Json::array();
  for (const info::Sensor& sensor : sensors)
    temps.push_back(
        {{"c", float_number(static_cast<float>(sensor.celsius))},
         {"critical", sensor.critical ? float_number(static_cast<float>(*sensor.critical)) : Json(nullptr)},
         {"label", system_text(sensor.label)}});
  return temps;
}

Json os_json(const info::OsFacts& os) {
  return {{"arch", os.arch ? Json(*os.arch) : Json(nullptr)},
          {"boot", os.boot},
          {"host", system_text_or_null(os.host)},
          {"kernel", system_text_or_null(os.kernel)},
          {"long", system_text_or_null(os.long_name)},
          {"name", system_text(os.name)},
          {"uptime", os.uptime},
          {"version", system_text(os.version)}};
}

}  // namespace

Result<Json> sysmon_snapshot_json(const SystemMonitorContext& context,
                                  framework::Managed<SystemMonitorState>& managed) {
  // The check comes before the lock, so a refused call neither waits for the state nor changes it.
  if (auto gate = require_system_monitor_app(context); !gate) return fail(gate.error());
  auto state = managed.lock();
  const std::filesystem::path& root = state->reader.root;
  state->system.refresh_processors_and_memory();

  const auto now = state->clock.monotonic();
  // The lower bound keeps the divisor above zero when two snapshots fall on the same clock
  // reading. The time is taken from the monotonic clock, so setting the wall clock does not
  // distort the rates.
  const double seconds = std::max(std::chrono::duration<double>(now - state->last_snapshot).count(), 0.001);
  // Must follow the subtraction above; stored earlier, it would make every interval zero and leave
  // only the 0.001 bound.
  state->last_snapshot = now;

  for (NetworkCounters& counters : state->networks) {
    if (auto counts = info::read_byte_counts(root, counters.interface.name)) {
      // The old reading has to move to `previous` before it is overwritten, or both would be equal
      // and the rate always 0.
      counters.previous = counters.latest;
      counters.latest = *counts;
    }
  }
  // Updates the volumes inside the state, so it has to run before the disks are converted below.
  for (info::Volume& volume : state->disks) info::refresh_space(root, volume);

  Json disks = Json::array();
  for (const info::Volume& volume : state->disks) disks.push_back(disk_json(volume));
  Json networks = Json::array();
  for (const NetworkCounters& counters : state->networks) networks.push_back(network_json(counters, seconds));
  const auto load = info::read_load(root);

  return Json{{"cpu", cpu_json(state->system.processors)},
              {"disks", std::move(disks)},
              {"load", {double_number(load[0]), double_number(load[1]), double_number(load[2])}},
              {"memory", memory_json(state->system.memory)},
              {"networks", std::move(networks)},
              {"os", os_json(info::read_os_facts(state->clock, root))},
              {"processes", state->system.table.processes().size()},
              {"temps", temps_json(info::read_sensors(root))}};
}

}  // namespace orvik::system_monitor
