#include "signin/signout_watcher.h"

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "shared_signin/signed_out_marker.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signin_switch.h"
#include "signin/last_signed_out_at.h"
#include "signin/signin_log.h"
#include "util/fatal.h"
#include "util/url.h"

namespace orvik::signin {

namespace {
constexpr auto watch_period = std::chrono::milliseconds(1500);
}  // namespace

bool check_signed_out_elsewhere(framework::Window& main_window, const std::string& start_url) {
  const std::int64_t marker = shared_signin::read_signed_out_at(shared_signin::signin_dir());
  if (raise_last_signed_out_at(marker)) {
    log_signin("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    (void)main_window.clear_browsing_data();
    if (parse_url(start_url)) return main_window.navigate(start_url).has_value();
  }
  // The address itself is not used: the answer says whether the window and the loop are there.
  return main_window.current_url().has_value();
}

void signin_watch_thread(WatchContext context) {
  do {
    std::this_thread::sleep_for(watch_period);
  } while (check_signed_out_elsewhere(*context.main_window, context.start_url));
}

void on_window_focus_handler(const WatchContext& context, bool focused) {
  if (focused) (void)check_signed_out_elsewhere(*context.main_window, context.start_url);
}

void attach_signout_watchers(const framework::WindowHandle& main_window, const std::string& start_url) {
  if (!shared_signin::shared_signin_enabled()) return;
  // The window keeps its handlers, so the handler holds the window weakly rather than keeping
  // it alive for ever.
  std::weak_ptr<framework::Window> window = main_window;
  (void)main_window->on_focus_changed([window, start_url](bool focused) {
    if (auto alive = window.lock()) on_window_focus_handler({alive, start_url}, focused);
  });
  try {
    std::thread(signin_watch_thread, WatchContext{main_window, start_url}).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace orvik::signin
