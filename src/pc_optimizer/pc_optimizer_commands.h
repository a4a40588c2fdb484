// The PC optimizer's page commands, for the dispatcher's table.
//
//   opt_disk_usage   {"usage": [{"name", "size", "type": "directory"}]}   the folders under "/"
//   opt_services     {"services": platform::list_services()}              as the system monitor's
//   opt_startup      {"startup": platform::list_startup_entries()}        as the system monitor's
//   opt_scan_junk    {"junk": [{"name", "size", "type"}]}                  junk_scan.h
//   opt_clean        {"cleaned": [{"moved_to", "name"}]}                   junk_clean.h
//
// All run on the main thread in the family's frame (pc_optimizer_frame.h): only in the PC
// optimizer's edition, one at a time. None reads a page argument.
#pragma once

#include <string>

#include "framework/command_table.h"

namespace orvik::pc_optimizer {

void register_pc_optimizer_commands(framework::CommandTable& table, const std::string& panel_url);

}  // namespace orvik::pc_optimizer
