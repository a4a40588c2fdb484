// The whole machine at a glance: processors, memory, disks, network interfaces, temperatures,
// load, operating-system facts and the number of processes.
#pragma once

#include "framework/state.h"
#include "system_monitor/system_monitor_context.h"
#include "system_monitor/system_monitor_state.h"
#include "util/json.h"
#include "util/result.h"

namespace orvik::system_monitor {

// The body of `sysmon_snapshot`: the edition check, then, under the state's lock, the processors
// and memory read again, the interfaces' and volumes' counters, and the object with the keys cpu,
// disks, load, memory, networks, os, processes and temps. Rates are per second since the previous
// snapshot (at least 0.001 s). The process table is counted, not read again.
Result<Json> sysmon_snapshot_json(const SystemMonitorContext& context,
                                  framework::Managed<SystemMonitorState>& state);

}  // namespace orvik::system_monitor
