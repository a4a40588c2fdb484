// The program's entry: build the context on the start-up thread, take the bundle identifier as
// the program's identity, choose the start address and hand the set-up step and the dispatcher
// to the framework, whose event loop then owns this thread.
#include <orvik/build_settings.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/gtk/run_gtk_app.h"
#include "main/app_name.h"
#include "main/app_setup.h"
#include "main/command_line.h"
#include "main/config/app_context.h"
#include "main/config/embedded_assets.h"
#include "main/dispatcher.h"
#include "main/launch_context.h"
#include "main/shell_settings.h"
#include "main/startup.h"
#include "platform/file_size_signal.h"
#include "signin/command_line_modes.h"
#include "signin/signout_watcher.h"
#include "signin/startup_handoff.h"

int main(int argc, char** argv) {
  using namespace orvik;
  // Before anything is written: a file-size limit then fails the write, not the program.
  platform::ignore_file_size_signal();
  const std::vector<std::string> args(argv, argv + argc);

  std::optional<config::AppContext> context;
  shell::run_on_startup_thread([&] { context = config::build_app_context(config::embedded_assets()); });
  shell::set_identity(context->identifier);

  // The two sign-in modes answer before anything of the windows is set up.
  if (auto mode = shell::command_line_mode(args)) {
    return *mode == shell::CommandLineMode::signin_state ? signin::run_signin_state_mode()
                                                         : signin::run_signout_mode();
  }

  shell::set_render_environment();
  const shell::ShellSettings settings = shell::build_shell_settings();
  shell::LaunchContext launch{shell::localized_app_name(), shell::choose_start_url(args, settings.panel_url)};

  framework::AppConfig app = config::framework_app_config(*context);
  // Empty in release builds: their pages trust only the system's authorities.
  app.test_certificate_file = build::test_certificate_file;
  const shell::SetupHooks hooks{
      .signin_handoff =
          [](const std::string& start_url) { return signin::startup_signin_handoff(start_url); },
      .attach_signout_watchers = signin::attach_signout_watchers};
  app.setup = [launch = std::move(launch), settings, hooks](const framework::AppHandle& handle) {
    return shell::app_setup(handle, launch, settings, hooks);
  };
  app.handler = shell::dispatch_command;
  return framework::run_gtk_app(std::move(app));
}
