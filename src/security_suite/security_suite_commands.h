// The security suite page's 23 commands, for the dispatcher's table. Every one runs on the main
// thread and takes the family's state, which only the security-suite edition registers; in other
// editions the framework refuses them before any argument is read.
//
//   status, shield_folders, shield_add, shield_remove, rt_protect      the state's lists and flag
//   schedule(_add/_remove), exclusions, exclusion_add/_remove, history  fixed shapes, nothing kept
//   av_scan, usb_scan, download_check                               the test-string scan
//   av_quarantine, av_quarantine_list/_restore/_delete              held copies of files
//   fw_rules, fw_set_rule, net_inspect, av_update                   firewall, connections, mirror
#pragma once

#include "framework/command_table.h"
#include "security_suite/security_suite_context.h"

namespace orvik::security_suite {

void register_security_suite_commands(framework::CommandTable& table, SecuritySuiteContext context);

}  // namespace orvik::security_suite
