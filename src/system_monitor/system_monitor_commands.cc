/*
 * Registers the system monitor's commands and holds the bodies that are only a few steps long.
 * Each command runs on the main thread and passes the application check before doing its work; a
 * failure at any step becomes the call's rejection or its failed result. Commands that need the
 * shared state look it up by key on every call, and their bodies take its lock themselves. One
 * read-only context is shared by all the handlers.
 */
#include "system_monitor/system_monitor_commands.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "framework/args.h"
#include "platform/app_windows.h"
#include "platform/hidden_capture.h"
#include "platform/services.h"
#include "platform/startup_entries.h"
#include "system_monitor/gpu/gpu_sampler.h"
#include "system_monitor/priority.h"
#include "system_monitor/process_entry.h"
#include "system_monitor/run_command.h"
#include "system_monitor/snapshot.h"
#include "system_monitor/system_monitor_state.h"

namespace orvik::system_monitor {

namespace {

using framework::CommandCall;
using framework::RunsOn;
using platform::system_info::ProcessTable;

// Each lookup of the state in this file uses this key, so it has to match the one the state is
// stored under.
constexpr char state_key[] = "state";

std::uint32_t own_pid() { return static_cast<std::uint32_t>(::getpid()); }

Result<JsonText> processes(const SystemMonitorContext& context,
                           framework::Managed<SystemMonitorState>& managed) {
  if (auto gate = require_system_monitor_app(context); !gate) return fail(gate.error());
  auto state = managed.lock();
  state->system.refresh_processes(ProcessTable::Details::counters);
  const UserNames users = owners_of(state->system.table);
  const std::size_t count = state->system.processors.list.size();
  // Dividing by the number of processors puts a process's use on the scale of the whole machine:
  // 200 on 8 processors is shown as 25. With no processors listed the divisor is 1, which avoids a
  // division by zero.
  const float divisor = count == 0 ? 1.0f : static_cast<float>(count);
  return processes_answer(state->system.table.processes(), users, divisor, own_pid());
}

// The lock is held from the refresh until the last signal, so the table the targets were chosen
// from is also the one their start ticks come from. In the answer "asked" counts every chosen id,
// including those passed over: three targets with one kernel thread among them can give at most
// asked 3, ended 2.
Result<Json> kill(const SystemMonitorContext& context, const Signaller& signal,
                  framework::Managed<SystemMonitorState>& managed, std::uint32_t pid, bool tree) {
  if (auto gate = require_system_monitor_app(context); !gate) return fail(gate.error());
  const std::uint32_t own = own_pid();
  auto state = managed.lock();
  // Read again right before choosing, so that parent links and start ticks are current; an older
  // table could name processes that are already gone.
  state->system.refresh_processes(ProcessTable::Details::counters);
  const ProcessTable& table = state->system.table;
  const auto self = table.processes().find(own);
  // When this process is not in the table, or has no recorded parent, the test is false and does
  // not block the request.
  const bool is_parent = self != table.processes().end() && self->second.ppid == pid;
  // Refuses ids 0 to 4, this process and its direct parent. With `tree`, an ancestor further up
  // can still be the target, and kill_targets then leaves this process and what hangs below it
  // out.
  if (pid < 5 || pid == own || is_parent) return fail(cannot_be_ended);
  const EndResult result = end_processes(table, kill_targets(table, pid, tree, own), signal);
  return Json{{"asked", result.asked}, {"ended", result.ended}};
}

Result<Json> priority(const SystemMonitorContext& context, std::uint32_t pid, const std::string& level) {
  if (auto gate = require_system_monitor_app(context); !gate) return fail(gate.error());
  // Ids 0 to 4 and this process itself are refused before /proc is touched.
  if (pid < 5 || pid == own_pid()) return fail(not_allowed);
  // The level goes through both lookups: "below" becomes BelowNormal and then nice 10. An unknown
  // level ends up as Normal and 0, so it is not reported as an error.
  if (auto set = set_process_nice(pid, nice_value(priority_class(level))); !set) return fail(set.error());
  return Json(nullptr);
}

// The state's lock is held only to read the memory total, and released before the snapshot's.
Result<Json> gpus(const SystemMonitorContext& context, framework::Managed<SystemMonitorState>& managed) {
  if (auto gate = require_system_monitor_app(context); !gate) return fail(gate.error());
  const std::uint64_t total = managed.lock()->system.memory.total;
  return gpu_snapshot_answer(total, platform::run_hidden_capture);
}

// A plain function pointer, so a body cannot capture anything and gets all it needs from its two
// parameters. Value is either Json or text that is already written, as with the process list.
template <class Value>
using StateBody = Result<Value> (*)(const SystemMonitorContext&, framework::Managed<SystemMonitorState>&);

// Wraps a body as a command handler. The handler keeps its own share of the context, so the
// reference handed to the body stays valid for the whole call. A missing state rejects the call
// before the body runs; the application check is left to the body.
template <class Value>
framework::CommandFn with_state(std::shared_ptr<const SystemMonitorContext> context, StateBody<Value> body) {
  return [context = std::move(context), body](CommandCall& call) {
    auto state = call.state<SystemMonitorState>(state_key);
    if (!state) return call.reject(state.error());
    call.answer(body(*context, **state));
  };
}

// A command without state or arguments that answers `key`: `list()`.
framework::CommandFn listing(std::shared_ptr<const SystemMonitorContext> context, const char* key,
                             Json (*list)()) {
  // `key` is kept as a bare pointer, so it must outlive the handler; the callers pass string
  // literals.
  return [context = std::move(context), key, list](CommandCall& call) {
    if (auto gate = require_system_monitor_app(*context); !gate) return call.reject(gate.error());
    call.resolve(Json{{key, list()}});
  };
}

Json window_owner_pids() { return Json(platform::list_window_owner_pids()); }

}  // namespace

void register_system_monitor_commands(framework::CommandTable& table, SystemMonitorContext context,
                                      Signaller signal) {
  // The handlers below each hold a share, so the context lives as long as the last of them, well
  // after this function returns.
  auto shared = std::make_shared<const SystemMonitorContext>(std::move(context));
  table.add("sysmon_snapshot", RunsOn::main_thread, with_state(shared, sysmon_snapshot_json));
  table.add("sysmon_processes", RunsOn::main_thread, with_state(shared, processes));
  // `signal` is moved into this handler, its only user, so it must not be used further down.
  // Passing it in lets a caller replace the real signalling.
  table.add("sysmon_kill", RunsOn::main_thread, [shared, signal = std::move(signal)](CommandCall& call) {
    auto state = call.state<SystemMonitorState>(state_key);
    // The state is looked up before the arguments are read, so a call lacking both is rejected
    // with the state's error; the application check comes last, inside kill.
    if (!state) return call.reject(state.error());
    auto args = framework::read_args(call, framework::required<std::uint32_t>("pid"),
                                     framework::with_default<bool>("tree", false));
    if (!args) return call.reject(args.error());
    const auto& [pid, tree] = *args;
    call.answer(kill(*shared, signal, **state, pid, tree));
  });
  // Needs no state: the process is checked directly in /proc, so no lock is taken here.
  table.add("sysmon_priority", RunsOn::main_thread, [shared](CommandCall& call) {
    auto args = framework::read_args(call, framework::required<std::uint32_t>("pid"),
                                     framework::required<std::string>("level"));
    if (!args) return call.reject(args.error());
    const auto& [pid, level] = *args;
    call.answer(priority(*shared, pid, level));
  });
  table.add("sysmon_gpus", RunsOn::main_thread, with_state(shared, gpus));
  table.add("sysmon_services", RunsOn::main_thread, listing(shared, "services", platform::list_services));
  table.add("sysmon_startup", RunsOn::main_thread,
            listing(shared, "startup", platform::list_startup_entries));
  table.add("sysmon_app_windows", RunsOn::main_thread, listing(shared, "pids", window_owner_pids));
  table.add("sysmon_run", RunsOn::main_thread, [shared](CommandCall& call) {
    auto cmd = framework::read_arg(call, framework::required<std::string>("cmd"));
    if (!cmd) return call.reject(cmd.error());
    // Comes after the argument is read but before anything is started, so a refused call has no
    // effect.
    if (auto gate = require_system_monitor_app(*shared); !gate) return call.reject(gate.error());
    if (auto run = run_user_command(*cmd); !run) return call.reject(run.error());
    // Says only that something was started; how the program fares afterwards is not reported.
    call.resolve(nullptr);
  });
}

}  // namespace orvik::system_monitor
