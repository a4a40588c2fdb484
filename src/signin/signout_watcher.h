// Following sign-outs made elsewhere: when the sign-out marker moves past LAST_SIGNED_OUT_AT,
// the main window's browsing data is cleared and the window goes back to the start address,
// where the panel page shows its sign-in wall. A thread checks every 1.5 s and the main window
// checks whenever it gains the focus.
#pragma once

#include <string>

#include "framework/window.h"

namespace orvik::signin {

// What both checks hold: the main window and the launch start address (never the hand-off's
// session address).
struct WatchContext {
  framework::WindowHandle main_window;
  std::string start_url;
};

// One check; whether to keep watching. On news: one log line, the data cleared, and a
// navigation to `start_url` (whether it was delivered is the answer; a start address that does
// not parse skips it). Without news: whether the window still tells its current address.
// Runs on the watcher thread and, for the focus handler, inline on the main thread.
bool check_signed_out_elsewhere(framework::Window& main_window, const std::string& start_url);

// Sleeps 1.5 s, checks, and again, until a check answers false.
void signin_watch_thread(WatchContext context);

// Checks when the window gains the focus (`focused` true); ignores the answer.
void on_window_focus_handler(const WatchContext& context, bool focused);

// Step 10 of the set-up: when sharing is on (asked afresh), attaches the focus handler to the
// main window and starts the watcher thread, each with its own copy of `start_url`. A failed
// attachment is ignored; a thread that cannot be started ends the process.
void attach_signout_watchers(const framework::WindowHandle& main_window, const std::string& start_url);

}  // namespace orvik::signin
