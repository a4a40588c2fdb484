// One process as the page sees it.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "platform/system_info/processes.h"
#include "util/json_writer.h"

namespace orvik::system_monitor {

using UserNames = std::map<uid_t, std::optional<std::string>>;

// Writes the ProcessEntry object: cmd, cpu (the process's CPU use divided by `divisor`), exe,
// mem, name, pid, ppid, read, run, start, status, user, vmem and written. A name of 15 bytes or
// more gives way to the executable's file name when that begins with it (comm is cut at 15
// bytes). Texts that are not UTF-8 get U+FFFD; a CPU use that is not finite is null.
void write_process_entry(JsonWriter& out, const platform::system_info::ProcessRecord& record,
                         const UserNames& users, float divisor);

// sysmon_processes' answer: {"processes": [ProcessEntry of each record, in pid order], "self": self}.
JsonText processes_answer(const std::map<std::uint32_t, platform::system_info::ProcessRecord>& records,
                          const UserNames& users, float divisor, std::uint32_t self);

// The names of every owner in `table`.
UserNames owners_of(const platform::system_info::ProcessTable& table);

}  // namespace orvik::system_monitor
