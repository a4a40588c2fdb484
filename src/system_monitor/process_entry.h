// One process as the page sees it.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info/processes.h"
#include "util/json.h"

namespace orvik::system_monitor {

using UserNames = std::map<uid_t, std::optional<std::string>>;

// The ProcessEntry object: cmd, cpu (the process's CPU use divided by `divisor`), exe, mem,
// name, pid, ppid, read, run, start, status, user, vmem and written. A name of 15 bytes or more
// gives way to the executable's file name when that begins with it (comm is cut at 15 bytes).
Json process_entry(const platform::system_info::ProcessRecord& record, const UserNames& users, float divisor);

// One ProcessEntry per process of `table`, in the table's order.
std::vector<Json> process_entries_iter(const platform::system_info::ProcessTable& table,
                                       const UserNames& users, float divisor);

// The names of every owner in `table`.
UserNames owners_of(const platform::system_info::ProcessTable& table);

}  // namespace orvik::system_monitor
