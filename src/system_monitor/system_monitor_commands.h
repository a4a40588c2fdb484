// The system monitor's page commands, for the dispatcher's table. Every row runs on the main
// thread; each reads its state, then its arguments, then makes the edition check (its text is
// the answer in other editions), then takes the state's lock where it uses the state.
//
//   sysmon_snapshot     state                 the machine at a glance (snapshot.h)
//   sysmon_processes    state                 {processes: [ProcessEntry], self}
//   sysmon_kill         state, pid, tree?     {asked, ended}
//   sysmon_priority     pid, level            null
//   sysmon_gpus         state                 {gpus, procs, t?} (gpu/gpu_sampler.h)
//   sysmon_services     -                     {services: [...]} (platform/services.h)
//   sysmon_startup      -                     {startup: [...]} (platform/startup_entries.h)
//   sysmon_app_windows  -                     {pids: [...]} (platform/app_windows.h)
//   sysmon_run          cmd                   null (run_command.h)
#pragma once

#include "framework/command_table.h"
#include "system_monitor/process_ending.h"
#include "system_monitor/system_monitor_context.h"

namespace orvik::system_monitor {

// `signal` ends one process for sysmon_kill (tests record instead).
void register_system_monitor_commands(framework::CommandTable& table,
                                      SystemMonitorContext context = SystemMonitorContext::of_this_build(),
                                      Signaller signal = kill_if_same_process);

}  // namespace orvik::system_monitor
