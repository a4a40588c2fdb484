// Starting what the page typed, for `sysmon_run`, without any shell reading it.
#pragma once

#include <string_view>

#include "util/result.h"

namespace orvik::system_monitor {

// `text` trimmed, then: a name without "/" found on PATH is started with no arguments; a path
// (relative to the current folder) of an executable regular file is started itself; anything else
// (a document, a folder, an address, a name not on PATH) goes to "xdg-open" as its one argument,
// "./" put before a leading "-". Nothing is expanded. Fails with "empty" for a blank text, else
// with the system's text when nothing could be started; never waits for what it started.
Status run_user_command(std::string_view text);

}  // namespace orvik::system_monitor
