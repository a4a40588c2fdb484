// The remote-desktop page's control of the engine, for the dispatcher's table.
//
//   orvik_rd_start         none       null               installs and starts the engine's service
//   orvik_rd_set_password  password   null               sets the access password
//   orvik_rd_new_password  none       null               the engine makes a new password itself
//   orvik_rd_info          none       RemoteEngineInfo   the engine's state
//
// All are async tasks that wait for PowerShell or the engine on their worker. Outside the
// remote-desktop edition each answers "not the remote-desktop app". The password is never
// written anywhere but into the script PowerShell is given.
#pragma once

#include "framework/command_table.h"
#include "remote/remote_context.h"

namespace orvik::remote {

void register_remote_commands(framework::CommandTable& table,
                              RemoteContext context = RemoteContext::of_this_build());

}  // namespace orvik::remote
