// The Windows way of listing the suite's installed programs: a PowerShell scan of the three
// uninstall roots of the registry. Here the desktop entries serve instead (desktop_entries.h);
// the scan stays so that both read the same way.
#pragma once

#include <string_view>

#include "util/json.h"

namespace orvik::sendal {

// The script, passed to PowerShell as one argument. It keeps the entries whose publisher and key
// name match the product word and prints them as one compact JSON array of objects with `key`,
// `name`, `version`, `location` and `icon`.
extern const std::string_view registry_scan_script;

// PowerShell's output read as the list: UTF-8 with invalid bytes replaced, byte-order marks at
// the start removed, trimmed, parsed; an array's elements or a lone object, each through
// fill_install_location. Anything else, or text that does not parse, gives [].
Json read_registry_scan_output(std::string_view output);

// Runs "powershell -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command <script>" and reads
// what it prints; [] when PowerShell cannot be started.
Json scan_registry_with_powershell();

}  // namespace orvik::sendal
