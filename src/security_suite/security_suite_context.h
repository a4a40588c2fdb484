// What the security-suite commands need of the build, as one value so that tests can give any
// edition, quarantine folder and mirror.
#pragma once

#include <filesystem>
#include <string>

#include "util/result.h"

namespace orvik::security_suite {

struct SecuritySuiteContext {
  std::string panel_url;                 // the edition's compiled-in panel address
  std::filesystem::path quarantine_dir;  // where copies of quarantined files go
  std::string mirror;                    // the signature mirror's address (https)

  // `panel_url` with this build's quarantine folder and mirror.
  static SecuritySuiteContext for_panel(std::string panel_url);
};

// The family's edition check: fails with "security suite commands are only available in the
// Security Suite app" outside the security-suite edition.
Status require_security_suite_app(const SecuritySuiteContext& context);

}  // namespace orvik::security_suite
