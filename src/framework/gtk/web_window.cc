/*
 * Builds one GTK window around a WebKit view and carries out what the application asks of it.
 * Requests such as show, navigate or set_size go through on_main, which runs them by the app's
 * main-thread call and answers an error once the window is closed. Loads started here leave a
 * record of what was asked for, and the load signals compare it with what happened to tell the
 * window's own loads from the page's and to report failures. Events reach the page as script run
 * in the relay's world, addressed to the listener ids kept for each event name. When the GTK
 * window is destroyed, the signal handlers are disconnected, the widget pointers cleared and the
 * app told to forget the window.
 */
#include "framework/gtk/web_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/command_relay.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/page_scripts.h"
#include "util/json.h"
#include "util/text.h"

namespace orvik::framework::gtk {
namespace {

// Rounds to the nearest whole pixel, halves upwards, and holds negative sizes at 0: 799.5 gives
// 800 and -5 gives 0. NaN gives 0 too, because 0.0 stands first in the comparison.
int pixels(double logical) { return static_cast<int>(std::lround(std::max(0.0, logical))); }

// A null `world` puts the script in the page's own world, a name in the isolated world of that
// name.
void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr,
                                               nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager took its own reference when the script was added, so this one has to be
  // given up.
  webkit_user_script_unref(script);
}

// The colour is set twice: on the view, for what shows behind the page, and on the window by CSS,
// for what the view does not cover. GdkRGBA wants every channel from 0 to 1, while CSS wants only
// alpha so: an alpha of 51 becomes 0.2 in both, a red of 255 becomes 1.0 in one and stays 255 in
// the other.
void set_background(GtkWindow* window, WebKitWebView* view, Rgba colour) {
  const GdkRGBA rgba{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0};
  webkit_web_view_set_background_color(view, &rgba);
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = fmt::format("window {{ background-color: rgba({},{},{},{}); }}", colour.r,
                                       colour.g, colour.b, colour.a / 255.0);
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// Files dropped on the window are taken by the window itself, so the web view never navigates
// to a dropped file.
void take_file_drops(GtkWindow* window, WebKitWebView* view) {
  // The web view is a drop target of its own and lies over the window, so it would get the files
  // first if it stayed one.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  static const GtkTargetEntry uris{const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(GTK_WIDGET(window), GTK_DEST_DEFAULT_ALL, &uris, 1, GDK_ACTION_COPY);
}

}  // namespace

// Building waits until a shared_ptr owns the object: on_main and on_destroy call shared_from_this,
// which throws without an owner.
std::shared_ptr<WebWindow> WebWindow::create(GtkApp& app, WindowSettings settings) {
  std::shared_ptr<WebWindow> window(new WebWindow(app, std::move(settings)));
  window->build();
  return window;
}

// Members are initialised in the order of their declaration, not of this list. label_ has to be
// declared before settings_, which moves from the same parameter.
WebWindow::WebWindow(GtkApp& app, WindowSettings settings)
    : app_(app), label_(settings.label), settings_(std::move(settings)) {}

WebWindow::~WebWindow() = default;

// The scripts and the message handler are in place before the view exists, so the first document
// already starts with them.
void WebWindow::build() {
  content_ = webkit_user_content_manager_new();
  add_script(content_, page_api_script(), nullptr);
  add_script(content_, relay_script(), relay_world);
  if (!settings_.init_script.empty()) add_script(content_, settings_.init_script, nullptr);
  // Connected before the handler is registered, so that no message can arrive without a receiver.
  // The part after "::" limits the signal to messages for this one handler.
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + relay_handler).c_str(),
                   G_CALLBACK(receive_call), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, relay_handler,
                                                                         relay_world);

  // Both properties can be set only while the view is being constructed, hence g_object_new with
  // properties instead of setters afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(),
                                       "user-content-manager", content_, nullptr));
  g_object_unref(content_);  // the web view holds it from here on
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  const std::string title(first_code_points(settings_.title, max_title_chars));
  gtk_window_set_title(window_, title.c_str());
  if (app_.icon()) gtk_window_set_icon(window_, app_.icon());
  const int width = pixels(settings_.inner_size.width), height = pixels(settings_.inner_size.height);
  gtk_window_set_default_size(window_, width, height);
  gtk_window_set_resizable(window_, settings_.resizable);
  // A window that cannot be resized takes its content's size, so the content asks for it.
  if (!settings_.resizable) gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  if (settings_.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = pixels(settings_.min_inner_size->width);
    geometry.min_height = pixels(settings_.min_inner_size->height);
    // The mask makes GTK read only the two minimum fields; the zeros in the rest of the geometry
    // are ignored.
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(window_, settings_.decorations);
  gtk_window_set_keep_above(window_, settings_.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, settings_.skip_taskbar);
  gtk_window_set_focus_on_map(window_, settings_.focused);
  if (settings_.centered) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  if (settings_.maximized) gtk_window_maximize(window_);
  if (settings_.background) set_background(window_, view_, *settings_.background);
  if (settings_.file_drop) take_file_drops(window_, view_);

  // These handlers hold a bare pointer, which does not keep the object alive; on_destroy
  // disconnects them by that same pointer. They are connected before load_page because
  // on_load_changed must see the first load start in order to clear own_load_pending_.
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed_signal), this);

  gtk_widget_show(GTK_WIDGET(view_));
  // The page loads even if the window starts hidden, so a later show() finds it already under way.
  load_page(settings_.page);
  if (settings_.visible) {
    show_on_main(settings_.focused);
    if (settings_.focused) gtk_window_present(window_);
  }
}

std::string WebWindow::closed_error() const { return "window " + label_ + " is closed"; }

// The captured shared_ptr keeps the window object alive until `op` has run. The closed check is
// made inside the call, not before it, because the window may close while the request waits; `op`
// can therefore use the widget pointers without checking them.
Status WebWindow::on_main(std::function<Status(WebWindow&)> op) {
  auto self = shared_from_this();
  return app_.main_thread().call<void>([self, op = std::move(op)]() -> Status {
    if (self->closed()) return fail(self->closed_error());
    return op(*self);
  });
}

void WebWindow::show_on_main(bool take_focus) {
  // Mapped without the focus unless asked for it: the window manager would otherwise hand it
  // to a window that is only being shown.
  gtk_window_set_focus_on_map(window_, take_focus);
  // Asked for before mapping as well, so that a window manager that honours it shows the window in
  // the right place at once.
  if (hidden_at_) gtk_window_move(window_, hidden_at_->first, hidden_at_->second);
  gtk_widget_show_all(GTK_WIDGET(window_));
  // The window manager places a window again when it is mapped again; put it back.
  if (hidden_at_) {
    gtk_window_move(window_, hidden_at_->first, hidden_at_->second);
    // Forgotten once used; otherwise show() on a window that is already visible would pull it back
    // to the old place.
    hidden_at_.reset();
  } else if (!shown_before_ && settings_.centered) {
    place_centered();
  }
  // From now on show() no longer centres the window, so one the user has moved stays where it is.
  shown_before_ = true;
}

// Centres the window with its frame in the monitor's work area, which leaves out panels and docks.
// With an area of 1920x1040 at (0, 40), a size of 800x600 and a frame adding 2 and 30, the outer
// size is 802x630 and the corner goes to (559, 245). A window larger than the area is put at the
// area's top left corner, since the offsets do not go below 0.
void WebWindow::place_centered() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface)
                                : gdk_display_get_primary_monitor(display);
  // A display may have no primary monitor, so the first one stands in; with no monitor at all the
  // window stays where it is.
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // Just after a resize the toolkit still reports the old size until the window manager
  // answers, so a size asked for is what gets centred.
  int width = 0, height = 0;
  if (requested_size_) {
    std::tie(width, height) = *requested_size_;
  } else {
    gtk_window_get_size(window_, &width, &height);
  }
  // A move places the frame's corner, so the frame counts in the size to centre.
  if (surface && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(surface, &frame);
    width += std::max(0, frame.width - gdk_window_get_width(surface));
    height += std::max(0, frame.height - gdk_window_get_height(surface));
  }
  gtk_window_move(window_, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

void WebWindow::load_page(const WindowPage& page) {
  start_navigation(page.kind == WindowPage::Kind::asset ? asset_url(page.target) : page.target);
}

// While browsing data is being cleared the address is only kept, and on_data_cleared loads it
// afterwards. A later address replaces an earlier one, so only the last is loaded.
void WebWindow::start_navigation(const std::string& url) {
  if (clearing_ > 0) {
    deferred_navigation_ = url;
    return;
  }
  showing_html_ = false;
  // These fields are set before WebKit is called because the load signals read them:
  // own_load_pending_ marks the next start as the window's own, and requested_uri_ is what the
  // finished load is checked against.
  requested_uri_ = url;
  own_load_pending_ = true;
  ++loads_started_;
  webkit_web_view_load_uri(view_, url.c_str());
}

Status WebWindow::show() {
  return on_main([](WebWindow& w) {
    // Showing does not ask for the focus; focus() does that separately.
    w.show_on_main(false);
    return ok();
  });
}

Status WebWindow::hide() {
  return on_main([](WebWindow& w) {
    // Only a visible window has its position saved, so a second hide() does not overwrite the
    // place saved by the first.
    if (gtk_widget_get_visible(GTK_WIDGET(w.window_))) {
      int x = 0, y = 0;
      gtk_window_get_position(w.window_, &x, &y);
      w.hidden_at_ = {x, y};
    }
    gtk_widget_hide(GTK_WIDGET(w.window_));
    return ok();
  });
}

Status WebWindow::close() {
  return on_main([](WebWindow& w) {
    // Destroying the widget emits "destroy", so on_destroy does the same clean-up here as when the
    // user closes the window.
    gtk_widget_destroy(GTK_WIDGET(w.window_));
    return ok();
  });
}

Status WebWindow::focus() {
  return on_main([](WebWindow& w) {
    gtk_window_present(w.window_);
    // Presenting only activates the window; the view needs the keyboard focus within it for keys
    // to reach the page.
    gtk_widget_grab_focus(GTK_WIDGET(w.view_));
    return ok();
  });
}

Status WebWindow::set_fullscreen(bool on) {
  return on_main([on](WebWindow& w) {
    on ? gtk_window_fullscreen(w.window_) : gtk_window_unfullscreen(w.window_);
    return ok();
  });
}

Status WebWindow::maximize() {
  return on_main([](WebWindow& w) {
    gtk_window_maximize(w.window_);
    return ok();
  });
}

Status WebWindow::unmaximize() {
  return on_main([](WebWindow& w) {
    gtk_window_unmaximize(w.window_);
    return ok();
  });
}

Status WebWindow::minimize() {
  return on_main([](WebWindow& w) {
    gtk_window_iconify(w.window_);
    return ok();
  });
}

Status WebWindow::set_size(LogicalSize inner) {
  return on_main([inner](WebWindow& w) {
    const int width = pixels(inner.width), height = pixels(inner.height);
    // Such a window follows its content's size request, so a resize alone would not change it.
    if (!w.settings_.resizable) gtk_widget_set_size_request(GTK_WIDGET(w.view_), width, height);
    // GTK accepts only sizes above zero here, and pixels() may give 0.
    gtk_window_resize(w.window_, std::max(1, width), std::max(1, height));
    // What the window will get: the toolkit holds it to its minimum size.
    const LogicalSize least = w.settings_.min_inner_size.value_or(LogicalSize{1, 1});
    // on_configure waits for exactly this size, so it has to be the size after the limits: asking
    // for 300x0 with a minimum of 400x200 records 400x200, and without a minimum 300x1.
    w.requested_size_ = {std::max({1, width, pixels(least.width)}),
                         std::max({1, height, pixels(least.height)})};
    return ok();
  });
}

Status WebWindow::center() {
  return on_main([](WebWindow& w) {
    w.place_centered();
    // Leaving the maximized state, the window has not got its frame back yet: centre once more
    // when the window manager has given it the size asked for.
    w.centre_when_resized_ = w.requested_size_.has_value();
    return ok();
  });
}

Status WebWindow::set_always_on_top(bool on) {
  return on_main([on](WebWindow& w) {
    gtk_window_set_keep_above(w.window_, on);
    return ok();
  });
}

Status WebWindow::set_decorations(bool on) {
  return on_main([on](WebWindow& w) {
    gtk_window_set_decorated(w.window_, on);
    return ok();
  });
}

// Does what on_main does, but for a call that answers a value. The address belongs to the view, so
// it is copied into a string before leaving the main thread.
Result<std::string> WebWindow::current_url() {
  auto self = shared_from_this();
  return app_.main_thread().call<std::string>([self]() -> Result<std::string> {
    if (self->closed()) return fail(self->closed_error());
    const char* uri = webkit_web_view_get_uri(self->view_);
    if (uri == nullptr) return fail("window " + self->label_ + " shows no page");
    return std::string(uri);
  });
}

Status WebWindow::navigate(const std::string& url) {
  return on_main([url](WebWindow& w) {
    w.start_navigation(url);
    return ok();
  });
}

Status WebWindow::clear_browsing_data() {
  return on_main([](WebWindow& w) {
    // A count, not a flag, because clears may overlap: navigation has to wait for the last of
    // them.
    ++w.clearing_;
    // A time span of 0 means data of every age. The callback gets a weak_ptr on the heap, so a
    // clear still running neither keeps a closed window alive nor leaves a dangling pointer;
    // on_data_cleared takes ownership and frees it.
    webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(w.view_),
                                      WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, &WebWindow::on_data_cleared,
                                      new std::weak_ptr<WebWindow>(w.shared_from_this()));
    return ok();
  });
}

void WebWindow::on_data_cleared(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::weak_ptr<WebWindow>> weak(static_cast<std::weak_ptr<WebWindow>*>(data));
  // The outcome is dropped, so a failed clear releases the waiting navigation just as a successful
  // one does.
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
  auto self = weak->lock();
  if (!self || self->closed()) return;
  // With two clears running, the first to end takes the count from 2 to 1 and does nothing more;
  // the second reaches 0 and starts the kept navigation.
  if (--self->clearing_ == 0 && self->deferred_navigation_) {
    std::string url = std::move(*self->deferred_navigation_);
    self->deferred_navigation_.reset();
    self->start_navigation(url);
  }
}

Status WebWindow::load_html(const std::string& html) {
  return on_main([html](WebWindow& w) {
    // A navigation still waiting for a clear would otherwise replace this HTML when the clear
    // ends. The HTML itself does not wait.
    w.deferred_navigation_.reset();
    // HTML loaded without a base address shows as about:blank. This flag keeps on_load_changed
    // from taking that for a blocked load.
    w.showing_html_ = true;
    w.requested_uri_ = "about:blank";
    w.own_load_pending_ = true;
    ++w.loads_started_;
    webkit_web_view_load_html(w.view_, html.c_str(), nullptr);
    return ok();
  });
}

Status WebWindow::on_load_failed(std::function<void(const LoadFailure&)> handler) {
  return on_main([handler = std::move(handler)](WebWindow& w) {
    // The list is changed on the main thread, where the signals that read it also run, so it needs
    // no lock.
    w.load_failed_handlers_.push_back(handler);
    return ok();
  });
}

Status WebWindow::on_focus_changed(std::function<void(bool)> handler) {
  return on_main([handler = std::move(handler)](WebWindow& w) {
    w.focus_handlers_.push_back(handler);
    return ok();
  });
}

void WebWindow::add_listener(const std::string& event, std::int64_t id) { listeners_[event].insert(id); }

void WebWindow::remove_listener(const std::string& event, std::int64_t id) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // deliver_event takes an entry in the map to mean that someone listens; an empty one left behind
  // would make it run scripts with no ids.
  if (it->second.empty()) listeners_.erase(it);
}

namespace {

// Runs when the evaluation has ended, whether it succeeded or not. The script's value and error
// are dropped, and deleting the heap shared_ptr lets go of what the caller wanted held until then.
void release_when_handled(GObject* view, GAsyncResult* result, gpointer held) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  if (error) g_error_free(error);
  delete static_cast<std::shared_ptr<void>*>(held);
}

}  // namespace

// Builds the message and runs it as script in the relay's world: event "saved" with listeners 3
// and 7 ends in "ids":[3,7]. `payload_json` goes in as it stands, so it must be valid JSON text.
// There is no hop to the main thread here, so the caller must already be on it. With no listener,
// or after closing, nothing runs and `until_handled` is let go on return.
void WebWindow::deliver_event(const std::string& event, const std::string& payload_json,
                              std::shared_ptr<void> until_handled) {
  auto it = listeners_.find(event);
  if (closed() || it == listeners_.end()) return;
  std::string message =
      R"({"event":)" + to_json_text(Json(event)) + R"(,"payload":)" + payload_json + R"(,"ids":[)";
  bool first = true;
  for (auto id : it->second) {
    if (!first) message += ',';
    message += std::to_string(id);
    first = false;
  }
  message += "]}";
  const std::string script = event_delivery_script(message);
  if (!until_handled) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        relay_world, nullptr, nullptr, nullptr, nullptr);
    return;
  }
  // The heap copy of the shared_ptr passes to release_when_handled, which deletes it.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), relay_world,
                                      nullptr, nullptr, release_when_handled,
                                      new std::shared_ptr<void>(std::move(until_handled)));
}

void WebWindow::report_failure(const LoadFailure& failure) {
  auto handlers = load_failed_handlers_;  // a handler may add handlers
  for (auto& handler : handlers) handler(failure);
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Keeps the object alive to the end of this function, in case forget_window gives up the last
  // reference.
  auto keep = self->shared_from_this();
  // The view and the content manager still exist at this point: GTK destroys a window's children
  // after the connected "destroy" handlers have run. Disconnecting comes before the pointers are
  // cleared, so no later signal can reach a handler that would use a null widget.
  g_signal_handlers_disconnect_by_data(self->window_, self);
  g_signal_handlers_disconnect_by_data(self->view_, self);
  g_signal_handlers_disconnect_by_data(self->content_, self);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->content_ = nullptr;
  self->listeners_.clear();
  self->call_bodies_.clear();
  self->app_.forget_window(self);
}

void WebWindow::on_active_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  const bool active = gtk_window_is_active(self->window_);
  // The notification may come without a change of value; handlers hear only of real changes.
  if (active == self->active_) return;
  self->active_ = active;
  // Iterates over a copy, since a handler that registers another one would change the list under
  // the loop.
  auto handlers = self->focus_handlers_;
  for (auto& handler : handlers) handler(active);
}

// Watches for the size recorded by set_size to arrive, then ends the wait. Each path answers FALSE
// so that GTK goes on to handle the event itself.
gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (!self->requested_size_ || event->width != self->requested_size_->first ||
      event->height != self->requested_size_->second)
    return FALSE;
  const GdkWindowState state = gdk_window_get_state(event->window);
  // A maximized or fullscreen window may happen to have the awaited size; that does not complete
  // the resize, so the request stays pending.
  if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return FALSE;
  if (self->centre_when_resized_) {
    self->centre_when_resized_ = false;
    // Centred while requested_size_ is still set, because place_centered prefers it to the size
    // GTK reports; it is reset only afterwards.
    self->place_centered();
  }
  self->requested_size_.reset();
  return FALSE;
}

// Follows a load through its stages: the start decides whose load it is, the commit drops the old
// document's listeners, and the finish finds loads that WebKit blocked without a failure signal.
void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->failure_seen_ = false;
      if (self->own_load_pending_) {
        self->own_load_pending_ = false;
      } else {
        // The page replaced its document (a link, a script, the offline page's retry). What it
        // asked for is not known here: the view still shows the old address until the commit,
        // and the navigation decisions of sub-frames look just like the top frame's. Nor is it
        // needed: WebKit refuses a page's load to a port it blocks before the load starts, so a
        // page's load that ends at about:blank asked for about:blank.
        self->showing_html_ = false;
        self->requested_uri_.clear();
      }
      break;
    case WEBKIT_LOAD_COMMITTED:
      // A new document: the old one's listeners are gone with it.
      self->listeners_.clear();
      break;
    case WEBKIT_LOAD_FINISHED: {
      // WebKit ends a load of ours that it blocks (a forbidden port, say) at about:blank with no
      // failure.
      const char* uri = webkit_web_view_get_uri(view);
      const bool blank = uri != nullptr && std::string_view(uri) == "about:blank";
      // Each condition rules out a blank page that is no blocked load: a failure already reported,
      // the window's own HTML, a load the page started (its address was emptied at the start), and
      // a request for about:blank itself.
      if (blank && !self->failure_seen_ && !self->showing_html_ && !self->requested_uri_.empty() &&
          self->requested_uri_ != "about:blank") {
        self->failure_seen_ = true;
        // WebKit gives no error in this case, so the failure carries only the address, with an
        // empty domain and code 0.
        self->report_failure(LoadFailure{self->requested_uri_, "", 0, false});
      }
      break;
    }
    default:
      break;
  }
}

gboolean WebWindow::on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                          gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Set before the HTML check and for cancelled loads too: WebKit also sends a finish after a
  // failure, and on_load_changed must not report the same load twice.
  self->failure_seen_ = true;
  // The window's own HTML strings (an offline page, say) are never reported as failed loads.
  if (self->showing_html_) return FALSE;
  LoadFailure failure;
  failure.uri = uri ? uri : "";
  if (error) {
    failure.domain = g_quark_to_string(error->domain);
    failure.code = error->code;
    // A cancelled load, such as one replaced by a newer navigation, is still reported; the mark
    // lets handlers tell it from a real failure.
    failure.cancelled =
        error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
  }
  // If a handler starts a load, the count goes from, say, 4 to 5 and the answer is TRUE, which
  // tells WebKit that the failure is dealt with.
  const int loads_before = self->loads_started_;
  self->report_failure(failure);
  // A handler that loaded a page of its own (the offline page) keeps WebKit's error page away.
  return self->loads_started_ != loads_before;
}

}  // namespace orvik::framework::gtk
