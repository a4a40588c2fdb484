#include "system_monitor/system_monitor_context.h"

#include <orvik/build_settings.h>

namespace orvik::system_monitor {

SystemMonitorContext SystemMonitorContext::of_this_build() { return {std::string(build::panel_url)}; }

Status require_system_monitor_app(const SystemMonitorContext& context) {
  if (context.panel_url.find("app/system-monitor") == std::string::npos) return fail(not_system_monitor_app);
  return ok();
}

}  // namespace orvik::system_monitor
