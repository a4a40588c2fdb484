// The file-manager page's commands, for the dispatcher's table. All run on the main thread and
// keep nothing between calls; each reads its arguments, then makes the edition check, so outside
// the file-manager edition every one answers "file commands are only available in the File
// Manager app".
//
//   fm_roots     none                     {drives, places, sep}
//   fm_list      path                     {entries, parent, path}
//   fm_search    root, query, limit?=500  {complete, entries}
//   fm_preview   path                     {kind: media|big|binary|text, ...}
//   fm_props     path                     FileEntry (+ contains for a folder)
//   fm_open      path                     null: xdg-open shows it
//   fm_new_file  path                     {path}: an empty file at the first free name
//   fm_mkdir     path                     {path}: a folder at the first free name
//   fm_rename    path, name               {path}
//   fm_copy      sources, dest            {done}
//   fm_move      sources, dest            {done}
//   fm_trash     paths                    {done}
//
// Nothing is ever replaced: new files, folders, copies and moved entries take the first free
// name "stem (n).ext", n from 2 to 9999.
#pragma once

#include "file_manager/file_manager_context.h"
#include "framework/command_table.h"

namespace orvik::file_manager {

void register_file_manager_commands(framework::CommandTable& table, FileManagerContext context);

}  // namespace orvik::file_manager
