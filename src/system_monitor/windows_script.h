// The Windows form of the window list, kept with its reading: "powershell" "-NoProfile"
// "-NonInteractive" "-Command" and WINDOW_SCRIPT print the ids of the processes that own a main
// window as JSON.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::system_monitor {

inline constexpr std::string_view WINDOW_SCRIPT =
    "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 } | Select-Object -ExpandProperty Id | "
    "ConvertTo-Json -Compress";

// The ids in what the script printed (already read as JSON): each non-negative integer of an
// array that fits 32 bits, in order, or a single such integer; anything else gives none.
std::vector<std::uint32_t> pids_from_window_script(const Json& printed);

}  // namespace orvik::system_monitor
