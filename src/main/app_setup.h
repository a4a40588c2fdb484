// The set-up step: runs once on the main thread before the event loop serves anything.
#pragma once

#include <functional>
#include <string>

#include "framework/app.h"
#include "main/launch_context.h"
#include "main/shell_settings.h"
#include "main/splash_gate.h"

namespace orvik::shell {

struct SetupHooks {
  // Starts the splash gate; the default runs it on a thread of its own.
  std::function<void(SplashGate gate)> start_gate = start_splash_gate;
  // The shared sign-in's hand-off (gives the first address) and its sign-out watchers; the
  // program gives both, and set-up without them leaves the sign-in to the page.
  std::function<std::string(const std::string& start_url)> signin_handoff;
  std::function<void(const framework::WindowHandle& main_window, const std::string& start_url)>
      attach_signout_watchers;
};

// Registers the managed states, chooses the main window's first address, reads the boot
// language, builds the splash and the hidden main window with their scripts, attaches the
// offline page to the main window and last starts the splash gate. Fails only when the main
// window cannot be built (the framework's error).
Status app_setup(const framework::AppHandle& app, LaunchContext launch, const ShellSettings& settings,
                 const SetupHooks& hooks = {});

}  // namespace orvik::shell
