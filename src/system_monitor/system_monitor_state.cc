#include "system_monitor/system_monitor_state.h"

#include <utility>

namespace orvik::system_monitor {

void SystemSource::refresh_processors_and_memory() {
  processor_reader.refresh(processors);
  memory = info::read_memory(root);
}

void SystemSource::refresh_processes(info::ProcessTable::Details details) {
  table.refresh(details, processors.list.size());
}

SystemMonitorState build_system_monitor_state(SystemReader reader, info::Clock clock) {
  SystemMonitorState state{.reader = reader,
                           .clock = clock,
                           .system = {.root = reader.root,
                                      .processor_reader = info::ProcessorReader(reader.root),
                                      .processors = {},
                                      .memory = {},
                                      .table = info::ProcessTable(reader.root, clock)},
                           .networks = {},
                           .disks = {},
                           .last_snapshot = {}};
  for (int reading = 0; reading < 2; ++reading) {
    state.system.refresh_processors_and_memory();
    state.system.refresh_processes(info::ProcessTable::Details::all);
  }
  for (info::NetworkInterface& interface : info::list_interfaces(reader.root)) {
    const info::ByteCounts counts =
        info::read_byte_counts(reader.root, interface.name).value_or(info::ByteCounts{});
    state.networks.push_back({.interface = std::move(interface), .latest = counts, .previous = counts});
  }
  state.disks = info::list_volumes(reader.root);
  state.last_snapshot = clock.monotonic();
  return state;
}

void register_system_monitor_state(framework::App& app, const SystemMonitorContext& context) {
  if (require_system_monitor_app(context)) app.states().manage(build_system_monitor_state());
}

}  // namespace orvik::system_monitor
