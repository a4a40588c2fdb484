#include "main/splash_gate.h"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "util/fatal.h"

namespace orvik::shell {

std::atomic<bool> PAGE_READY{false};

namespace {

using namespace std::chrono_literals;

constexpr auto first_wait = 1500ms;
constexpr auto poll_interval = 100ms;
constexpr auto time_out = 8s;

class SteadyGateClock final : public GateClock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

void write_to_stderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

GateClock& steady_gate_clock() {
  static SteadyGateClock clock;
  return clock;
}

std::string splash_closed_line(long long elapsed_ms, bool page_ready) {
  return fmt::format("splash: closed after {} ms ({})\n", elapsed_ms, page_ready ? "page ready" : "timeout");
}

void splash_gate_thread(SplashGate gate) {
  auto& clock = *gate.clock;
  const auto start = clock.now();
  clock.sleep_for(first_wait);
  while (!gate.page_ready->load() &&
         std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start) < time_out) {
    clock.sleep_for(poll_interval);
  }
  auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
  auto line = splash_closed_line(elapsed_ms, gate.page_ready->load());
  (gate.log ? gate.log : write_to_stderr)(line);

  if (gate.main_window) {
    (void)gate.main_window->show();
    (void)gate.main_window->focus();
  }
  if (auto splash = gate.app->find_window("splash")) (void)splash->close();
}

void start_splash_gate(SplashGate gate) {
  try {
    std::thread(splash_gate_thread, std::move(gate)).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace orvik::shell
