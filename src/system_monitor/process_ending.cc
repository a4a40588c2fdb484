/*
 * Chooses which processes to end from a process table and sends each SIGKILL, provided it is still
 * the process the table described. The target list puts every parent before its children, and the
 * ending walks it backwards, so descendants go before their ancestors. A pid alone is not enough
 * to identify a process, because the system reuses pids; the start ticks recorded in the table
 * travel with it to the signaller.
 */
#include "system_monitor/process_ending.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>

#include "platform/pidfd.h"
#include "platform/unique_fd.h"

namespace orvik::system_monitor {

namespace {

using platform::system_info::ProcessRecord;

// A reused pid shows a different start time; a process that can no longer be read counts as not
// the same.
bool same_start(std::uint32_t pid, std::uint64_t start_ticks) {
  const auto live = platform::system_info::read_process_stat({}, pid);
  return live && live->start_ticks == start_ticks;
}

}  // namespace

std::vector<std::uint32_t> kill_targets(const platform::system_info::ProcessTable& table, std::uint32_t pid,
                                        bool tree, std::uint32_t own) {
  std::vector<std::uint32_t> targets = {pid};
  if (!tree) return targets;
  // Keeps an id from being queued twice, so the walk ends even if parent links form a loop.
  std::set<std::uint32_t> chosen = {pid};
  const auto& processes = table.processes();
  // The list is also the queue and grows while it is walked, hence an index and not an iterator.
  // With children 11 and 12 of 10, and 13 under 11, it becomes 10, 11, 12, 13.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::uint32_t parent = targets[i];
    const auto parent_record = processes.find(parent);
    for (const auto& [id, record] : processes) {
      if (record.ppid != parent || id == own || chosen.contains(id)) continue;
      if (parent_record != processes.end() && record.start_ticks < parent_record->second.start_ticks)
        continue;
      chosen.insert(id);
      targets.push_back(id);
    }
  }
  return targets;
}

bool kill_if_same_process(std::uint32_t pid, std::uint64_t start_ticks) {
  // kill(2) takes 0 and negative ids as process groups, and an id above INT_MAX would turn
  // negative as a pid_t.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
  platform::UniqueFd pidfd(platform::pidfd_open(static_cast<pid_t>(pid), 0));
  if (!pidfd) {
    if (errno != ENOSYS) return false;
    // Without pidfds the window between the check and the signal cannot be closed, only narrowed.
    return same_start(pid, start_ticks) && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
  }
  // The pidfd holds this very process from here on, so the check cannot be outrun by a reuse.
  if (!same_start(pid, start_ticks)) return false;
  return platform::pidfd_send_signal(pidfd.get(), SIGKILL) == 0;
}

EndResult end_processes(const platform::system_info::ProcessTable& table,
                        const std::vector<std::uint32_t>& targets, const Signaller& signal) {
  EndResult result{.asked = targets.size(), .ended = 0};
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const auto found = table.processes().find(*it);
    if (found == table.processes().end()) continue;
    const ProcessRecord& record = found->second;
    if (record.kernel_thread) continue;
    if (signal(record.pid, record.start_ticks)) ++result.ended;
  }
  return result;
}

}  // namespace orvik::system_monitor
