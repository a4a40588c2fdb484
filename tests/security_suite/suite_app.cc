/*
 * Sets up a headless app whose handler dispatches to a table filled from one context, so tests
 * reach the real command rows through invoke. The constructor fills the table before the app
 * exists, and state hands back the managed state the commands work on.
 */
#include "suite_app.h"

#include "support/fake_programs.h"

namespace orvik::security_suite::testing {

SecuritySuiteContext test_context(const std::string& panel_url) {
  return {panel_url, orvik::testing::fresh_test_folder("quarantine-") / "held", "https://127.0.0.1:9/clamav"};
}

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

SuiteApp::SuiteApp(SecuritySuiteContext context_, WithState with_state)
    : context(std::move(context_)), table(std::make_shared<framework::CommandTable>()) {
  register_security_suite_commands(*table, context);
  app = framework::testing::HeadlessApp::create(
      framework::AppConfig{.handler = [table = table](framework::CommandCall& call) {
        return framework::dispatch(*table, call);
      }});
  // With WithState::no nothing is registered, so a test can see what the commands answer without
  // their state.
  if (with_state == WithState::yes) app->states().manage(SecuritySuiteState{});
}

Result<Json> SuiteApp::invoke(const std::string& command, Json body) const {
  return app->invoke(command, std::move(body));
}

std::shared_ptr<framework::Managed<SecuritySuiteState>> SuiteApp::state() const {
  return app->states().get<SecuritySuiteState>();
}

}  // namespace orvik::security_suite::testing
