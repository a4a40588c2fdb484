// The splash gate: shows the main window and closes the splash once the page reports that it
// is ready, or after 8 s without such a report.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/window.h"

namespace orvik::shell {

// Set by orvik_app_ready, never cleared; read by the gate.
extern std::atomic<bool> PAGE_READY;

// The gate's sense of time; tests give it a clock of their own.
class GateClock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  virtual ~GateClock() = default;
  virtual Instant now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};

// The monotonic clock and real sleeps.
GateClock& steady_gate_clock();

struct SplashGate {
  framework::WindowHandle main_window;
  framework::AppHandle app;
  GateClock* clock = &steady_gate_clock();
  const std::atomic<bool>* page_ready = &PAGE_READY;
  // Where the one diagnostic line goes (standard error by default).
  std::function<void(std::string_view line)> log;
};

// The gate's one line, ending in a line feed: "splash: closed after {} ms ({})" with "page ready"
// or "timeout".
std::string splash_closed_line(long long elapsed_ms, bool page_ready);

// The gate's whole run, on the calling thread: wait 1.5 s, then poll every 100 ms until the page
// is ready or 8 whole seconds have passed; write the line; show and focus the main window;
// close the splash window if there is one. Failures of the window operations are ignored.
void splash_gate_thread(SplashGate gate);

// Starts splash_gate_thread on a thread of its own, never joined; a thread that cannot be
// started ends the process.
void start_splash_gate(SplashGate gate);

}  // namespace orvik::shell
