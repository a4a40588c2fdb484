// The entry point of an application with real windows (GTK 3 + WebKitGTK).
#pragma once

#include "framework/app_config.h"

namespace orvik::framework {

// Opens the display, builds the App, runs `config.setup` once on this (the main) thread before
// anything is served, then the event loop until App::exit or until the last window closes.
// Answers the exit code. A failing set-up ends the process with "Failed to setup app: " and its
// error; a display that cannot be opened ends it too. Call once per process.
int run_gtk_app(AppConfig config);

}  // namespace orvik::framework
