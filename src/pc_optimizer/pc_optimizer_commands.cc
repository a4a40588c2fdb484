#include "pc_optimizer/pc_optimizer_commands.h"

#include "pc_optimizer/disk_usage.h"
#include "pc_optimizer/junk_clean.h"
#include "pc_optimizer/junk_scan.h"
#include "pc_optimizer/pc_optimizer_frame.h"
#include "platform/services.h"
#include "platform/startup_entries.h"

namespace orvik::pc_optimizer {

void register_pc_optimizer_commands(framework::CommandTable& table, const std::string& panel_url) {
  const struct {
    const char* name;
    std::function<framework::Answer()> work;
  } rows[] = {
      {"opt_disk_usage", [] { return disk_usage(); }},
      {"opt_services",
       [] {
         return Json{{"services", platform::list_services()}};
       }},
      {"opt_startup",
       [] {
         return Json{{"startup", platform::list_startup_entries()}};
       }},
      {"opt_scan_junk", scan_junk},
      {"opt_clean", clean_junk},
  };
  for (const auto& row : rows)
    table.add(row.name, framework::RunsOn::main_thread, in_pc_optimizer_frame(panel_url, row.work));
}

}  // namespace orvik::pc_optimizer
