// A headless app with the system monitor's commands, in the edition a test asks for.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "system_monitor/system_monitor_commands.h"
#include "system_monitor/system_monitor_state.h"

namespace orvik::system_monitor::testing {

inline constexpr char monitor_panel[] =
    "https://panel.orvik.example/app/system-monitor?standalone=1&sv=9.11.0.12";
inline constexpr char work_panel[] = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";

inline std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

// A clock that stands still until a test moves it.
struct ManualClock {
  std::shared_ptr<std::chrono::nanoseconds> now =
      std::make_shared<std::chrono::nanoseconds>(std::chrono::seconds(1000));
  info::Clock clock() const {
    return {.monotonic = [now = now] { return *now; },
            .boottime = [now = now] { return *now; },
            .unix_seconds = [] { return std::int64_t{1'700'000'000}; }};
  }
};

// The app of `panel_url` whose commands end processes through `signal`; without a state unless
// one is given.
inline std::shared_ptr<framework::testing::HeadlessApp> monitor_app(const std::string& panel_url,
                                                                    Signaller signal = kill_if_same_process) {
  auto table = std::make_shared<framework::CommandTable>();
  register_system_monitor_commands(*table, SystemMonitorContext{panel_url}, std::move(signal));
  return framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
}

}  // namespace orvik::system_monitor::testing
