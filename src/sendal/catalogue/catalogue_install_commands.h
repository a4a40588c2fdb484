// The catalogue page's install, list and launch commands, for the dispatcher's table.
//
//   command                 state                page arguments           answer            runs
//   orvik_sendal_install    slot CatalogueSlot   kind? (read, not used),  {"exit": code}    main thread, then
//                                                version? (an AppImage's)                   the blocking pool
//   orvik_sendal_installed  none                 none                     [InstalledApp]    async task
//   orvik_sendal_launch     none                 path                     null              main thread
//
// The install takes its download out of the slot where the call arrives and leaves the checks
// and the installer's run to the blocking pool, which answers; neither command waits on a worker.
//
// The begin, chunk and cancel commands of the same slot are in sendal/download_commands.h.
#pragma once

#include "framework/command_table.h"
#include "sendal/installer_keys.h"

namespace orvik::sendal {

// Adds the three rows; `keys` is what installers must be signed with.
void register_catalogue_install_commands(framework::CommandTable& table,
                                         InstallerKeys keys = product_installer_keys());

}  // namespace orvik::sendal
