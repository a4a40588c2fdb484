/*
 * Runs the splash gate on a fake clock, so waits of up to eight seconds take no real time and
 * every moment is exact. The gate sleeps once for 1.5 s, then checks every 100 ms until the page
 * is ready or eight whole seconds have passed; then it shows and focuses the main window, closes
 * the splash window and logs one line. Each test picks when the ready flag turns true and compares
 * the log line, the sleeps or the windows' recorded operations.
 */
#include "main/splash_gate.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/testing/headless.h"

namespace orvik::shell {
namespace {

using framework::testing::HeadlessApp;
using namespace std::chrono_literals;

// Time that moves only when the gate sleeps; `at` runs after every sleep with the time since
// the start, so a test can make the page ready at a chosen moment.
class FakeClock final : public GateClock {
 public:
  std::function<void(std::chrono::nanoseconds since_start)> at;
  std::vector<std::chrono::nanoseconds> sleeps;

  Instant now() override { return start_ + elapsed_; }
  void sleep_for(std::chrono::nanoseconds duration) override {
    // Records the time asked for. Time added through pass() moves the clock but does not appear
    // here.
    sleeps.push_back(duration);
    elapsed_ += duration;
    if (at) at(elapsed_);
  }
  // The gate may spend time between its steps, as a busy machine would.
  void pass(std::chrono::nanoseconds duration) { elapsed_ += duration; }

 private:
  // Far from the clock's zero, so a gate that took a reading for the time since its start would
  // log a wrong number.
  Instant start_ = Instant{} + 1000h;
  std::chrono::nanoseconds elapsed_{0};
};

struct GateRun {
  std::string line;
  std::vector<std::string> main_operations;
  std::vector<std::string> splash_operations;
};

GateRun run_gate(FakeClock& clock, std::atomic<bool>& ready, bool with_splash = true,
                 bool main_gone = false) {
  auto app = HeadlessApp::create();
  framework::WindowSettings main_settings;
  main_settings.label = "main";
  main_settings.visible = false;
  auto main = app->build_window(main_settings);
  framework::WindowSettings splash_settings;
  splash_settings.label = "splash";
  if (with_splash) (void)app->build_window(splash_settings);
  // The window is closed before the gate starts, but the gate still receives the handle to it.
  if (main_gone) (void)(*main)->close();

  GateRun run;
  SplashGate gate;
  gate.main_window = *main;
  gate.app = app;
  gate.clock = &clock;
  gate.page_ready = &ready;
  gate.log = [&](std::string_view line) { run.line += line; };
  // Fetched before the run because the gate closes this window; the pointer kept here still gives
  // its operations afterwards.
  auto splash = app->window("splash");
  auto main_window = std::static_pointer_cast<framework::testing::HeadlessWindow>(*main);
  // Drops what building and closing recorded, so that only the gate's own steps are compared.
  main_window->clear_operations();
  // Called directly on the test's thread, so it has finished when the results are read.
  splash_gate_thread(std::move(gate));
  run.main_operations = main_window->operations();
  if (splash) run.splash_operations = splash->operations();
  return run;
}

TEST(SplashGate, ReadyWithinTheFirstWaitActsAtOneAndAHalfSeconds) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  // The first sleep moves the clock straight to 1500 ms, so the flag is set then, and the gate
  // needs no further poll.
  clock.at = [&](auto t) {
    if (t >= 300ms) ready = true;
  };
  auto run = run_gate(clock, ready);
  EXPECT_EQ(run.line, "splash: closed after 1500 ms (page ready)\n");
  EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::nanoseconds>{1500ms}));
  EXPECT_EQ(run.main_operations, (std::vector<std::string>{"show", "focus"}));
  EXPECT_EQ(run.splash_operations, (std::vector<std::string>{"close"}));
}

TEST(SplashGate, ReadyLaterActsAtTheNextPoll) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  // The polls fall on whole 100 ms steps after 1500 ms, so the first one at or past 3050 ms is at
  // 3100 ms.
  clock.at = [&](auto t) {
    if (t >= 3050ms) ready = true;
  };
  auto run = run_gate(clock, ready);
  EXPECT_EQ(run.line, "splash: closed after 3100 ms (page ready)\n");
  EXPECT_EQ(clock.sleeps.size(), 17u);  // 1.5 s, then 16 polls of 100 ms
  EXPECT_EQ(clock.sleeps.back(), 100ms);
}

TEST(SplashGate, NeverReadyTimesOutAtEightWholeSeconds) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  auto run = run_gate(clock, ready);
  EXPECT_EQ(run.line, "splash: closed after 8000 ms (timeout)\n");
  EXPECT_EQ(run.main_operations, (std::vector<std::string>{"show", "focus"}));
  EXPECT_EQ(run.splash_operations, (std::vector<std::string>{"close"}));
}

TEST(SplashGate, TheTimeOutCountsWholeSecondsAndTheLineTruncates) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  // Each poll takes a little longer than asked: the check at 7.99 s is not yet 8 whole seconds.
  clock.at = [&](auto) { clock.pass(1234567ns); };
  // After 64 polls the clock stands at about 7980.2 ms, which is seven whole seconds, so one more
  // poll runs. It ends at about 8081.48 ms, and the line drops the fraction.
  auto run = run_gate(clock, ready);
  // 1.5 s + 65 polls of 100 ms, with 1.234567 ms added after each of the 66 sleeps.
  EXPECT_EQ(run.line, "splash: closed after 8081 ms (timeout)\n");
}

TEST(SplashGate, ReadyAtTheLastCheckIsReady) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  // The flag turns true at the very check where the time is up. The line must say ready, so the
  // flag counts before the time-out.
  clock.at = [&](auto t) {
    if (t >= 8000ms) ready = true;
  };
  auto run = run_gate(clock, ready);
  EXPECT_EQ(run.line, "splash: closed after 8000 ms (page ready)\n");
}

TEST(SplashGate, ReadyTwiceChangesNothing) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  clock.at = [&](auto t) {
    if (t >= 1500ms) ready.exchange(true);
  };
  auto run = run_gate(clock, ready);
  ready.exchange(true);
  EXPECT_EQ(run.line, "splash: closed after 1500 ms (page ready)\n");
  EXPECT_EQ(run.main_operations, (std::vector<std::string>{"show", "focus"}));
}

TEST(SplashGate, NoSplashWindowOnlyShowsTheMainWindow) {
  FakeClock clock;
  // Ready from the start, yet the line still says 1500 ms: the first wait is not cut short.
  std::atomic<bool> ready{true};
  auto run = run_gate(clock, ready, /*with_splash=*/false);
  EXPECT_EQ(run.line, "splash: closed after 1500 ms (page ready)\n");
  EXPECT_EQ(run.main_operations, (std::vector<std::string>{"show", "focus"}));
}

TEST(SplashGate, AGoneMainWindowStillGetsTheLine) {
  FakeClock clock;
  std::atomic<bool> ready{false};
  auto run = run_gate(clock, ready, true, /*main_gone=*/true);
  EXPECT_EQ(run.line, "splash: closed after 8000 ms (timeout)\n");
  // The splash window is closed even though there is no main window left to show.
  EXPECT_EQ(run.splash_operations, (std::vector<std::string>{"close"}));
}

}  // namespace
}  // namespace orvik::shell
