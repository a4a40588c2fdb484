// Ending a process, or a process with all of its descendants, for `sysmon_kill`.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/system_info/processes.h"

namespace orvik::system_monitor {

inline constexpr char cannot_be_ended[] = "this process cannot be ended";

// The ids to end: `pid`, then with `tree` breadth first every process whose parent is an id
// already chosen, in the table's order, leaving out `own` (and so everything below it) and
// following a parent link only when the child started no earlier than its parent (a link to an
// older process is a stale parent id of a reused pid). Children of a pid the table no longer
// holds are still collected.
std::vector<std::uint32_t> kill_targets(const platform::system_info::ProcessTable& table, std::uint32_t pid,
                                        bool tree, std::uint32_t own);

// Sends SIGKILL to the process `pid` if it is still the one that started at `start_ticks`;
// true when the signal was delivered.
using Signaller = std::function<bool(std::uint32_t pid, std::uint64_t start_ticks)>;

// The system's: pidfd_open, the start ticks compared, pidfd_send_signal (without pidfds the
// check runs just before kill(2)). Ids of 0 or above 2^31 - 1 are never signalled.
bool kill_if_same_process(std::uint32_t pid, std::uint64_t start_ticks);

struct EndResult {
  std::uint64_t asked = 0;
  std::uint64_t ended = 0;
};

// Ends `targets` from last to first through `signal`: an id the table does not hold is passed
// over, a kernel thread is never signalled, and only delivered signals count.
EndResult end_processes(const platform::system_info::ProcessTable& table,
                        const std::vector<std::uint32_t>& targets, const Signaller& signal);

}  // namespace orvik::system_monitor
