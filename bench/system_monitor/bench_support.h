// What the system monitor's benchmarks share: the median of timings, and a headless app of the
// system-monitor edition with its state.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "system_monitor/system_monitor_commands.h"
#include "system_monitor/system_monitor_state.h"

namespace orvik::bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline std::shared_ptr<framework::testing::HeadlessApp> system_monitor_app() {
  auto table = std::make_shared<framework::CommandTable>();
  system_monitor::register_system_monitor_commands(*table,
                                                   {"https://panel.orvik.example/app/system-monitor"});
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  app->states().manage(system_monitor::build_system_monitor_state());
  return app;
}

}  // namespace orvik::bench
