// The entry point of an application with real windows (GTK 3 + WebKitGTK).
#pragma once

#include "framework/app_config.h"

namespace orvik::framework {

// What the report of an application that cannot be built (no display, say) starts with; the
// framework's error follows.
inline constexpr char app_build_failed[] = "error while running orvik desktop shell: ";

// Opens the display, builds the App, runs `config.setup` once on this (the main) thread before
// anything is served, then the event loop until App::exit or until the last window closes.
// Answers the exit code. A failing set-up ends the process with "Failed to setup app: " and its
// error; an application that cannot be built ends it with `app_build_failed` and the reason.
// Call once per process.
int run_gtk_app(AppConfig config);

}  // namespace orvik::framework
