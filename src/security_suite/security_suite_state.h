// The security suite's managed state: one per process, registered only in its own edition, and
// kept in memory only (nothing of it is written to disk or read back).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/state.h"
#include "platform/file_id.h"

namespace orvik::security_suite {

// Which folder held a quarantined file, so that its restore writes there or nowhere. `start` is
// the folder its path is read from: "/" for an absolute path, the working folder for a relative one.
struct OriginalFolder {
  platform::FileId start;
  platform::FileId folder;
};

// One quarantined file: its whole content when it was quarantined, and the path the page gave.
struct QuarantinedFile {
  std::string original;
  std::string data;
  // From the file as it was read; a restore that creates the file again gives it these.
  mode_t mode = 0600;
  uid_t owner = 0;
  gid_t group = 0;
  // None when the folder could not be reached without following a link; such a record is
  // never written back.
  std::optional<OriginalFolder> folder;
};

struct SecuritySuiteState {
  std::vector<std::string> shield;   // shielded folders as the page gave them, never two equal
  std::vector<std::string> rt_dirs;  // nothing fills it: every answer carries it empty
  std::map<std::string, QuarantinedFile> quarantine;  // by record name, listed in name order
  bool rt_on = false;                                 // stored and reported; it starts or stops nothing
};

// Whether `panel_url` names the security-suite edition: it holds "app/security-suite" anywhere,
// case-sensitively.
bool is_security_suite_app(std::string_view panel_url);

// Registers an empty state in `states` when `panel_url` names the security-suite edition.
void register_security_suite_state(framework::StateRegistry& states, std::string_view panel_url);

}  // namespace orvik::security_suite
