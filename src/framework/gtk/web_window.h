// A top-level GTK window holding one web view with its own user content manager, so that every
// call and every scheme request knows the window it came from.
//
// Operations hop to the main thread (see MainThread); everything below "Main thread only" must
// be called there.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/gtk/call_bodies.h"
#include "framework/window.h"

namespace orvik::framework::gtk {

class GtkApp;

class WebWindow final : public Window, public std::enable_shared_from_this<WebWindow> {
 public:
  // Builds and shows (when visible) the window. Main thread.
  static std::shared_ptr<WebWindow> create(GtkApp& app, WindowSettings settings);
  ~WebWindow() override;

  const std::string& label() const override { return label_; }

  Status show() override;
  Status hide() override;
  Status close() override;
  Status focus() override;
  Status set_fullscreen(bool on) override;
  Status maximize() override;
  Status unmaximize() override;
  Status minimize() override;
  Status set_size(LogicalSize inner) override;
  Status center() override;
  Status set_always_on_top(bool on) override;
  Status set_decorations(bool on) override;
  Result<std::string> current_url() override;
  Status navigate(const std::string& url) override;
  Status clear_browsing_data() override;
  Status load_html(const std::string& html) override;
  Status on_load_failed(std::function<void(const LoadFailure&)> handler) override;
  Status on_focus_changed(std::function<void(bool focused)> handler) override;

  // Main thread only.
  GtkApp& app() const { return app_; }
  bool closed() const { return window_ == nullptr; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  WebKitUserContentManager* content_manager() const { return content_; }
  // The bodies of large calls from this window's page waiting for their other half.
  CallBodies& call_bodies() { return call_bodies_; }
  // Event listeners the page API registered (through the listen command) in the top document.
  void add_listener(const std::string& event, std::int64_t id);
  void remove_listener(const std::string& event, std::int64_t id);
  // Hands `event` to this window's listeners of it, if any; `payload_json` is JSON text. A
  // window that has listeners keeps `until_handled` until its page has run them (or the view can
  // no longer run them: WebKit completes every pending script when a view goes or navigates).
  void deliver_event(const std::string& event, const std::string& payload_json,
                     std::shared_ptr<void> until_handled = nullptr);

 private:
  WebWindow(GtkApp& app, WindowSettings settings);
  void build();
  // Runs `op` on the main thread unless the window is closed.
  Status on_main(std::function<Status(WebWindow&)> op);
  std::string closed_error() const;

  void place_centered();
  void load_page(const WindowPage& page);
  void start_navigation(const std::string& url);
  void report_failure(const LoadFailure& failure);
  void show_on_main(bool take_focus);

  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_active_changed(GObject* window, GParamSpec* spec, gpointer self);
  static gboolean on_configure(GtkWidget* window, GdkEventConfigure* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed_signal(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error,
                                        gpointer self);
  static void on_data_cleared(GObject* manager, GAsyncResult* result, gpointer self);

  GtkApp& app_;
  const std::string label_;
  const WindowSettings settings_;

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;

  std::optional<std::pair<int, int>> hidden_at_;  // where the window was when it was hidden
  // The size set_size asked for, until the window has it; centring uses it meanwhile.
  std::optional<std::pair<int, int>> requested_size_;
  bool centre_when_resized_ = false;
  bool shown_before_ = false;
  bool active_ = false;

  // Load bookkeeping for the failure hook.
  std::string requested_uri_;      // what the current load of ours asked for; empty for the page's
  bool failure_seen_ = false;      // the current load already reported a failure
  bool showing_html_ = false;      // the current load is an HTML string of load_html
  bool own_load_pending_ = false;  // a load of ours was asked for and has not started yet
  int loads_started_ = 0;          // counts navigations, so a failure handler's own load is seen

  // Navigations asked for while browsing data is being cleared wait for the clearing, so the
  // new page never sees the old data.
  int clearing_ = 0;
  std::optional<std::string> deferred_navigation_;

  std::vector<std::function<void(const LoadFailure&)>> load_failed_handlers_;
  std::vector<std::function<void(bool)>> focus_handlers_;
  std::map<std::string, std::set<std::int64_t>> listeners_;
  CallBodies call_bodies_;
};

}  // namespace orvik::framework::gtk
