#include "security_suite/security_suite_context.h"

#include <orvik/build_settings.h>

#include "security_suite/security_suite_state.h"

namespace orvik::security_suite {

SecuritySuiteContext SecuritySuiteContext::for_panel(std::string panel_url) {
  return {std::move(panel_url), build::quarantine_dir, build::signature_mirror};
}

Status require_security_suite_app(const SecuritySuiteContext& context) {
  if (is_security_suite_app(context.panel_url)) return ok();
  return fail("security suite commands are only available in the Security Suite app");
}

}  // namespace orvik::security_suite
