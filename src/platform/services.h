// The machine's services, as systemd knows them.
//
// Each item is {"DisplayName", "Name", "StartType", "Status"}: the unit's name, its description
// (or the name when it has none), "Automatic", "Manual" or "Disabled" from its unit file's state,
// and "Running", "StartPending", "StopPending" or "Stopped" from its active state. Units systemd
// has loaded come first, then the installed unit files it has not loaded (aliases and templates
// left out); the list is sorted by name in byte order.
#pragma once

#include <string_view>

#include "util/json.h"

namespace orvik::platform {

// The Windows command the list stands for ("powershell" "-NoProfile" "-Command" and this text).
inline constexpr std::string_view SERVICES_SCRIPT =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-Service | Select-Object "
    "Name,DisplayName,@{n='Status';e={$_.Status.ToString()}},@{n='StartType';e={$_.StartType.ToString()}} "
    "| ConvertTo-Json -Compress";

// The services, from "systemctl" (found on PATH) with JSON output. Always an array, never fails:
// [] when systemctl is missing or systemd is not running.
Json list_services();

// The list made from what "systemctl list-units" and "systemctl list-unit-files" printed.
Json services_from_systemctl(const Json& units, const Json& unit_files);

}  // namespace orvik::platform
