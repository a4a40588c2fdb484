// Changing a process's priority for `sysmon_priority`: the page's level names a Windows priority
// class, which becomes a nice value set on every thread of the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::system_monitor {

inline constexpr char not_allowed[] = "not allowed";
inline constexpr char more_rights_needed[] = "could not change the priority (more rights needed)";

// The Windows command the change stands for: "powershell" "-NoProfile" "-NonInteractive"
// "-Command" and this text, its first "{}" the pid in decimal and its second the class.
inline constexpr std::string_view PRIORITY_SCRIPT = "(Get-Process -Id {}).PriorityClass='{}'; if($?){'ok'}";
std::string priority_script(std::uint32_t pid, std::string_view priority_class);

// "low" and "efficiency" "Idle", "below" "BelowNormal", "above" "AboveNormal", "high" "High",
// any other text "Normal"; matched exactly, case included.
std::string_view priority_class(std::string_view level);

// Idle 19, BelowNormal 10, Normal 0, AboveNormal -5, High -10.
int nice_value(std::string_view priority_class);

// Sets `nice` on every task of the process `pid`, its own task first. Fails with the "more
// rights" text, changing nothing, when `pid` is not a process (a thread id) or cannot be read,
// or when its own task cannot be changed; a later task that ended meanwhile is passed over.
Status set_process_nice(std::uint32_t pid, int nice);

}  // namespace orvik::system_monitor
