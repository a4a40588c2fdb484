// The page commands of the download slots, for the dispatcher's table.
//
//   orvik_update_begin    slot UpdateSlot     filename, total?   the new file's path
//   orvik_update_chunk    app, slot           data (base64)      the new `written`; sends progress
//   orvik_update_install  app, slot           none               the download's path; exits 0.9 s on
//   orvik_sendal_begin    slot CatalogueSlot  filename, total?   the new file's path
//   orvik_sendal_chunk    slot CatalogueSlot  data (base64)      the new `written`
//   orvik_sendal_cancel   slot CatalogueSlot  none               null; the file is deleted
//
// All run on the main thread.
#pragma once

#include "framework/command_table.h"
#include "sendal/installer_keys.h"

namespace orvik::sendal {

// Adds the three update rows; `keys` is what installers must be signed with.
void register_update_commands(framework::CommandTable& table, InstallerKeys keys = product_installer_keys());

// Adds the catalogue slot's begin, chunk and cancel rows.
void register_catalogue_commands(framework::CommandTable& table);

}  // namespace orvik::sendal
