// The App of real windows: GTK's main loop, one web context shared by every window, and the
// registry of windows by label.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/app.h"
#include "framework/app_config.h"
#include "framework/gtk/main_thread.h"

namespace orvik::framework::gtk {

class WebWindow;

class GtkApp final : public App, public std::enable_shared_from_this<GtkApp> {
 public:
  // On the main thread, after gtk_init.
  explicit GtkApp(AppConfig config);

  const AppInfo& info() const override { return config_.info; }
  Result<WindowHandle> build_window(WindowSettings settings) override;
  WindowHandle find_window(std::string_view label) override;
  Status emit_text(const std::string& event, std::string payload_json) override;
  Status emit_text_with_receipt(const std::string& event, std::string payload_json,
                                std::function<void()> delivered) override;
  Status run_on_main(std::function<void()> fn) override;
  bool on_main_thread() const override { return main_.is_current(); }
  void exit(int code) override;

  // Runs the set-up step, then the loop until exit; answers the exit code.
  int run();

  MainThread& main_thread() { return main_; }
  const AppConfig& config() const { return config_; }
  WebKitWebContext* web_context() const { return context_; }
  GdkPixbuf* icon() const { return icon_; }
  // The window that holds a web view's calls; nullptr once closed. Main thread.
  std::shared_ptr<WebWindow> window_of(const WebWindow* window);
  // The open window that shows `view`; nullptr when none does. Main thread.
  std::shared_ptr<WebWindow> window_of_view(WebKitWebView* view);
  // Drops a destroyed window from the registry; the app ends with the last one. Main thread.
  void forget_window(const WebWindow* window);

 private:
  Result<WindowHandle> build_on_main(WindowSettings settings);
  Status post_event(const std::string& event, std::string payload_json, std::shared_ptr<void> until_handled,
                    std::function<void()> gone);

  const AppConfig config_;
  MainThread main_;
  GMainLoop* loop_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  GdkPixbuf* icon_ = nullptr;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<WebWindow>> windows_;
  std::optional<int> exit_code_;
};

}  // namespace orvik::framework::gtk
