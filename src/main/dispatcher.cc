#include "main/dispatcher.h"

#include "main/gate_commands.h"
#include "main/speech.h"
#include "main/window_commands.h"
#include "sendal/download_commands.h"

namespace orvik::shell {

framework::CommandTable make_command_table(const ShellSettings& settings) {
  framework::CommandTable table;
  register_window_commands(table, settings);
  register_gate_commands(table, settings.panel_url);
  register_speech_commands(table);
  sendal::register_update_commands(table);
  sendal::register_catalogue_commands(table);
  return table;
}

bool dispatch_command(framework::CommandCall& call) {
  static const framework::CommandTable table = make_command_table(build_shell_settings());
  return framework::dispatch(table, call);
}

}  // namespace orvik::shell
