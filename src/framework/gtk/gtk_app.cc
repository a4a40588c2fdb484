#include "framework/gtk/gtk_app.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/web_context.h"
#include "framework/gtk/web_window.h"
#include "util/fatal.h"
#include "util/json.h"

namespace orvik::framework::gtk {
namespace {

GdkPixbuf* make_icon(const Icon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
    return nullptr;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// The sender's receipt of one event: runs once, when the last holder lets go or the loop ends
// first.
class Receipt {
 public:
  explicit Receipt(std::function<void()> delivered) : delivered_(std::move(delivered)) {}
  Receipt(const Receipt&) = delete;
  Receipt& operator=(const Receipt&) = delete;
  ~Receipt() { run(); }
  void run() {
    if (!ran_.exchange(true) && delivered_) delivered_();
  }

 private:
  std::function<void()> delivered_;
  std::atomic<bool> ran_ = false;
};

}  // namespace

GtkApp::GtkApp(AppConfig config) : config_(std::move(config)) {
  loop_ = g_main_loop_new(nullptr, FALSE);
  context_ = make_web_context(config_, [this](WebKitURISchemeRequest* request, const std::string& token) {
    if (auto window = window_of_view(webkit_uri_scheme_request_get_web_view(request))) {
      window->call_bodies().receive(request, token);
    } else {
      respond(request, 403, "Forbidden", "text/plain", "", true);
    }
  });
  icon_ = make_icon(config_.default_icon);
  if (icon_) gtk_window_set_default_icon(icon_);
}

int GtkApp::run() {
  if (config_.setup) {
    if (auto status = config_.setup(shared_from_this()); !status)
      fatal("Failed to setup app: " + status.error());
  }
  g_main_loop_run(loop_);
  main_.stop();
  // Close what is left so the web processes end with us.
  std::vector<std::shared_ptr<WebWindow>> left;
  {
    std::lock_guard lock(mutex_);
    left = windows_;
  }
  for (auto& window : left) {
    if (!window->closed()) gtk_widget_destroy(GTK_WIDGET(window->gtk_window()));
  }
  std::lock_guard lock(mutex_);
  return exit_code_.value_or(0);
}

Result<WindowHandle> GtkApp::build_window(WindowSettings settings) {
  return main_.call<WindowHandle>(
      [this, settings = std::move(settings)]() mutable { return build_on_main(std::move(settings)); });
}

Result<WindowHandle> GtkApp::build_on_main(WindowSettings settings) {
  if (find_window(settings.label))
    return fail("a window with the label `" + settings.label + "` already exists");
  auto window = WebWindow::create(*this, std::move(settings));
  std::lock_guard lock(mutex_);
  windows_.push_back(window);
  return WindowHandle(window);
}

WindowHandle GtkApp::find_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

std::shared_ptr<WebWindow> GtkApp::window_of(const WebWindow* window) {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_) {
    if (w.get() == window) return w;
  }
  return nullptr;
}

std::shared_ptr<WebWindow> GtkApp::window_of_view(WebKitWebView* view) {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_) {
    if (view != nullptr && !w->closed() && w->web_view() == view) return w;
  }
  return nullptr;
}

void GtkApp::forget_window(const WebWindow* window) {
  bool last;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
    last = windows_.empty();
  }
  // The user closed the last window: nothing is left to show, so the application ends.
  if (last && !main_.stopped()) exit(0);
}

Status GtkApp::emit_text(const std::string& event, std::string payload_json) {
  return post_event(event, std::move(payload_json), nullptr, {});
}

Status GtkApp::emit_text_with_receipt(const std::string& event, std::string payload_json,
                                      std::function<void()> delivered) {
  auto receipt = std::make_shared<Receipt>(std::move(delivered));
  return post_event(event, std::move(payload_json), receipt, [receipt] { receipt->run(); });
}

// Both kinds of event go through this one queue, so a page sees them in the order one thread
// sent them. Whoever holds `until_handled` holds the receipt: the last to let go runs it.
Status GtkApp::post_event(const std::string& event, std::string payload_json,
                          std::shared_ptr<void> until_handled, std::function<void()> gone) {
  auto deliver = [this, event, payload_json = std::move(payload_json),
                  until_handled = std::move(until_handled)] {
    std::vector<std::shared_ptr<WebWindow>> windows;
    {
      std::lock_guard lock(mutex_);
      windows = windows_;
    }
    for (auto& window : windows) window->deliver_event(event, payload_json, until_handled);
  };
  if (main_.is_current()) {
    deliver();
    return ok();
  }
  if (!main_.post(std::move(deliver), std::move(gone))) return fail(MainThread::loop_gone);
  return ok();
}

Status GtkApp::run_on_main(std::function<void()> fn) {
  if (main_.is_current()) {
    fn();
    return ok();
  }
  if (!main_.post(std::move(fn))) return fail(MainThread::loop_gone);
  return ok();
}

void GtkApp::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (!exit_code_) exit_code_ = code;
  }
  // Posted, not g_main_loop_quit at once: an exit asked for during set-up, before the loop
  // runs, would otherwise be lost.
  if (!main_.post([this] { g_main_loop_quit(loop_); })) std::exit(code);
}

}  // namespace orvik::framework::gtk
