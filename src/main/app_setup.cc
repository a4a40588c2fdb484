#include "main/app_setup.h"

#include "main/app_name.h"
#include "main/boot_language.h"
#include "main/init_scripts.h"
#include "main/offline_page.h"
#include "main/windows.h"
#include "pc_optimizer/pc_optimizer_frame.h"
#include "security_suite/security_suite_state.h"
#include "sendal/download_slot.h"
#include "system_monitor/system_monitor_state.h"
#include "terminal/terminal_state.h"

namespace orvik::shell {

Status app_setup(const framework::AppHandle& app, LaunchContext launch, const ShellSettings& settings,
                 const SetupHooks& hooks) {
  sendal::register_download_slots(*app);
  // The tool families register their managed states here, each in its own edition.
  system_monitor::register_system_monitor_state(*app, {settings.panel_url});
  if (terminal::is_terminal_app(settings.panel_url)) app->states().manage(terminal::build_terminal_state());
  pc_optimizer::register_pc_optimizer_state(*app, settings.panel_url);
  security_suite::register_security_suite_state(app->states(), settings.panel_url);

  // The sign-in hand-off chooses the first address from start_url; the start address itself
  // stays what the scripts, the offline page and the watchers use.
  const std::string first_url =
      hooks.signin_handoff ? hooks.signin_handoff(launch.start_url) : launch.start_url;
  framework::WindowPage main_page = main_window_page(first_url);

  const std::string boot_language = read_boot_language({.product_name = settings.product_name,
                                                        .identifier = settings.identifier,
                                                        .publisher = settings.publisher});

  // Without a splash window the gate still shows the main window later.
  (void)app->build_window(splash_window_settings(launch.app_name, boot_language));

  auto main_window = app->build_window(
      main_window_settings(launch.app_name, std::move(main_page),
                           main_script(launch.start_url, boot_language, settings.bridge_script)));
  if (!main_window) return fail(main_window.error());

  if (begins_with_http(launch.start_url)) {
    OfflinePageContext offline{.title = localized_app_name(), .retry_url = launch.start_url};
    (void)app->run_on_main([window = *main_window, offline = std::move(offline)]() mutable {
      register_offline_page(window, std::move(offline));
    });
  }

  if (hooks.attach_signout_watchers) hooks.attach_signout_watchers(*main_window, launch.start_url);

  SplashGate gate;
  gate.main_window = *main_window;
  gate.app = app;
  hooks.start_gate(std::move(gate));
  return ok();
}

}  // namespace orvik::shell
