// The rows of each part of the family; register_security_suite_commands adds them all.
#pragma once

#include "framework/command_table.h"
#include "security_suite/command_steps.h"

namespace orvik::security_suite {

void add_state_rows(framework::CommandTable& table, const Context& context);
void add_scan_rows(framework::CommandTable& table, const Context& context);
void add_quarantine_rows(framework::CommandTable& table, const Context& context);
void add_network_rows(framework::CommandTable& table, const Context& context);

}  // namespace orvik::security_suite
