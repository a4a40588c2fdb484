// A headless app whose command handler holds only the security suite's rows, with the family's
// state registered as the security-suite edition's set-up step does.
#pragma once

#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "security_suite/security_suite_commands.h"
#include "security_suite/security_suite_state.h"

namespace orvik::security_suite::testing {

inline const std::string security_panel =
    "https://panel.orvik.example/app/security-suite?standalone=1&sv=9.11.0.12";
inline const std::string work_panel = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";

// `panel_url` with a fresh quarantine folder under TMPDIR (not yet made) and an unreachable mirror.
SecuritySuiteContext test_context(const std::string& panel_url = security_panel);

// An answer as text: its JSON, or "error: " and the error.
std::string text_of(const Result<Json>& answer);

struct SuiteApp {
  enum class WithState { yes, no };
  explicit SuiteApp(SecuritySuiteContext context = test_context(), WithState with_state = WithState::yes);

  Result<Json> invoke(const std::string& command, Json body = Json::object()) const;
  std::shared_ptr<framework::Managed<SecuritySuiteState>> state() const;

  SecuritySuiteContext context;
  std::shared_ptr<framework::CommandTable> table;
  std::shared_ptr<framework::testing::HeadlessApp> app;
};

}  // namespace orvik::security_suite::testing
