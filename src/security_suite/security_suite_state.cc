#include "security_suite/security_suite_state.h"

namespace orvik::security_suite {

bool is_security_suite_app(std::string_view panel_url) {
  return panel_url.find("app/security-suite") != std::string_view::npos;
}

void register_security_suite_state(framework::StateRegistry& states, std::string_view panel_url) {
  if (is_security_suite_app(panel_url)) states.manage(SecuritySuiteState{});
}

}  // namespace orvik::security_suite
