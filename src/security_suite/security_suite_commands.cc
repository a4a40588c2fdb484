#include "security_suite/security_suite_commands.h"

#include "security_suite/family_rows.h"

namespace orvik::security_suite {

void register_security_suite_commands(framework::CommandTable& table, SecuritySuiteContext context) {
  const auto shared = std::make_shared<const SecuritySuiteContext>(std::move(context));
  add_state_rows(table, shared);
  add_scan_rows(table, shared);
  add_quarantine_rows(table, shared);
  add_network_rows(table, shared);
}

}  // namespace orvik::security_suite
