// A headless app of one edition whose table holds the PC optimizer's commands and whose set-up
// registered the family's state as the shell's does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "pc_optimizer/pc_optimizer_commands.h"
#include "pc_optimizer/pc_optimizer_frame.h"

namespace orvik::pc_optimizer::testing {

inline const std::string optimizer_panel =
    "https://panel.orvik.example/app/pc-optimizer?standalone=1&sv=9.11.0.12";

inline std::string panel_of(const std::string& edition) {
  return "https://panel.orvik.example/app/" + edition + "?standalone=1&sv=9.11.0.12";
}

// The answer as text: its JSON, or "error: " and the error.
inline std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

// as_set_up: the state exists only where the set-up registers it; always: whatever the panel.
enum class StateUse { as_set_up, always };

struct OptimizerApp {
  explicit OptimizerApp(const std::string& panel_url = optimizer_panel,
                        StateUse state = StateUse::as_set_up) {
    auto table = std::make_shared<framework::CommandTable>();
    register_pc_optimizer_commands(*table, panel_url);
    app = framework::testing::HeadlessApp::create(framework::AppConfig{
        .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
    if (state == StateUse::always)
      app->states().manage(PcOptimizerState{});
    else
      register_pc_optimizer_state(*app, panel_url);
  }

  Result<Json> invoke(const std::string& command, Json body = Json::object()) const {
    return app->invoke(command, std::move(body));
  }
  // The answer's value (the test fails on an error).
  Json answer(const std::string& command) const {
    auto result = invoke(command);
    EXPECT_TRUE(result) << command << ": " << result.error();
    return result ? *result : Json();
  }

  std::shared_ptr<framework::testing::HeadlessApp> app;
};

}  // namespace orvik::pc_optimizer::testing
