// What the system-monitor commands need of the build, as one value so that tests can give any
// edition.
#pragma once

#include <string>

#include "util/result.h"

namespace orvik::system_monitor {

struct SystemMonitorContext {
  std::string panel_url;  // the edition's compiled-in panel address

  // The panel address this build was configured with.
  static SystemMonitorContext of_this_build();
};

inline constexpr char not_system_monitor_app[] =
    "system monitor commands are only available in the System Monitor app";

// The edition check every command of the family makes first: succeeds when the panel address
// contains "app/system-monitor" anywhere (case-sensitively), else fails with the text above.
Status require_system_monitor_app(const SystemMonitorContext& context);

}  // namespace orvik::system_monitor
