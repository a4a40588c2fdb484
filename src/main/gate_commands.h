// orvik_gate_open / orvik_gate_show (show the main window now) and orvik_app_ready (the page is
// up); all three answer only the shell's own page.
#pragma once

#include <string>

#include "framework/command_table.h"

namespace orvik::shell {

void register_gate_commands(framework::CommandTable& table, const std::string& panel_url);

}  // namespace orvik::shell
