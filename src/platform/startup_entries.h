// The programs started when the user logs in: the XDG autostart desktop entries.
//
// The "autostart" folder of XDG_CONFIG_HOME (default $HOME/.config) is read first, then that of
// each XDG_CONFIG_DIRS folder (default /etc/xdg); an empty or relative folder is ignored. In each,
// the "*.desktop" regular files (links followed) in byte order of their names. The first file of
// a name wins: one with Hidden=true is left out and hides that name in the folders after it, and
// an entry of any Type but Application is left out.
//
// Each item is {"Command", "Location", "Name", "User"}: the Exec line, the autostart folder, the
// Name (or the file name without ".desktop") and, for the user's own folder, the user's login
// name (the uid in decimal when the user has none), else "All Users".
#pragma once

#include <string_view>

#include "util/json.h"

namespace orvik::platform {

// The Windows command the list stands for ("powershell" "-NoProfile" "-Command" and this text).
inline constexpr std::string_view STARTUP_SCRIPT =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-CimInstance Win32_StartupCommand | "
    "Select-Object Name,Command,Location,User | ConvertTo-Json -Compress";

// The start-up entries from the environment as it is now. Always an array; never fails.
Json list_startup_entries();

}  // namespace orvik::platform
