#include "main/dispatcher.h"

#include "file_manager/file_manager_commands.h"
#include "main/gate_commands.h"
#include "main/own_page.h"
#include "main/speech.h"
#include "main/window_commands.h"
#include "pc_optimizer/pc_optimizer_commands.h"
#include "remote/remote_commands.h"
#include "security_suite/security_suite_commands.h"
#include "sendal/catalogue/catalogue_install_commands.h"
#include "sendal/download_commands.h"
#include "signin/signin_commands.h"
#include "terminal/terminal_commands.h"
#include "system_monitor/system_monitor_commands.h"

namespace orvik::shell {

framework::CommandTable make_command_table(const ShellSettings& settings) {
  framework::CommandTable table;
  register_window_commands(table, settings);
  register_gate_commands(table, settings.panel_url);
  register_speech_commands(table);
  sendal::register_update_commands(table);
  sendal::register_catalogue_commands(table);
  sendal::register_catalogue_install_commands(table);
  remote::register_remote_commands(table, remote::RemoteContext::for_panel(settings.panel_url));
  file_manager::register_file_manager_commands(table, {.panel_url = settings.panel_url});
  system_monitor::register_system_monitor_commands(table, {settings.panel_url});
  terminal::register_terminal_commands(table, {.panel_url = settings.panel_url});
  pc_optimizer::register_pc_optimizer_commands(table, settings.panel_url);
  security_suite::register_security_suite_commands(
      table, security_suite::SecuritySuiteContext::for_panel(settings.panel_url));
  signin::register_signin_commands(table,
                                   {.panel_url = settings.panel_url, .is_own_page = called_from_own_page});
  return table;
}

bool dispatch_command(framework::CommandCall& call) {
  static const framework::CommandTable table = make_command_table(build_shell_settings());
  return framework::dispatch(table, call);
}

}  // namespace orvik::shell
