// The terminal page's commands, for the dispatcher's table. All run on the main thread.
//
//   pty_shells   none                       {shells: [{id, name, path}]}   the shells to offer
//   pty_spawn    shell?, cwd?, cols?, rows?  {id, shell}                    starts a shell
//   pty_write    id, data                   null                           types into it
//   pty_resize   id, cols, rows             null                           resizes its terminal
//   pty_kill     id                         null (also for an unknown id)  ends it
//
// Output comes as "pty-data" {data, id} and "pty-exit" {id} events (pty_reader.h). The four
// state commands take TerminalState (registered only in the terminal edition) before their
// arguments, then make the edition check. pty_write answers before it returns unless the
// terminal does not take all of it at once: it then answers when its bytes are in, and may
// resolve after later calls.
#pragma once

#include <string>

#include "framework/command_table.h"

namespace orvik::terminal {

struct TerminalContext {
  std::string panel_url;  // the edition's compiled-in panel address
};

void register_terminal_commands(framework::CommandTable& table, TerminalContext context);

}  // namespace orvik::terminal
