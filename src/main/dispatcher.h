// The command dispatcher: every page command that the permission check lets through reaches its
// handler through the shell's command table.
#pragma once

#include "framework/command.h"
#include "framework/command_table.h"
#include "main/shell_settings.h"

namespace orvik::shell {

// The shell's command table: each family's rows, added by its register function.
framework::CommandTable make_command_table(const ShellSettings& settings);

// The application's command handler over the table of this build's settings: false, with the
// call unanswered, for a name the table does not hold.
bool dispatch_command(framework::CommandCall& call);

}  // namespace orvik::shell
