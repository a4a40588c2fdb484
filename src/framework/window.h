// Windows by label, each holding one web view.
//
// Every operation may be called from any thread: on the main thread it runs inline, from any
// other thread it is carried out by the event loop and its result comes back to the caller. An
// operation whose window or loop is gone answers an error text instead of waiting forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/status.h"

namespace orvik::framework {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// What a window shows first: an embedded asset (by key, e.g. "splash.html") or an address.
struct WindowPage {
  enum class Kind { asset, external };
  Kind kind = Kind::external;
  std::string target;

  static WindowPage asset(std::string key) { return {Kind::asset, std::move(key)}; }
  static WindowPage external(std::string url) { return {Kind::external, std::move(url)}; }
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// A longer title is cut to this many characters: X refuses a property of many megabytes, and
// the toolkit ends the program when it does.
inline constexpr std::size_t max_title_chars = 4096;

// Every setting a window is built with; sizes are logical (device-independent) pixels.
struct WindowSettings {
  std::string label;
  WindowPage page;
  std::string title;  // at most max_title_chars of it reach the window
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool resizable = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool centered = false;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  std::optional<Rgba> background;  // window and web view; none: the toolkit's default
  bool file_drop = true;           // the framework takes dropped files; off: the page gets them
  std::string init_script;         // runs at document start in the top document and every frame
};

// A failed load of the window's web view.
struct LoadFailure {
  std::string uri;
  std::string domain;      // the error's domain, e.g. "g-io-error-quark"; empty for a blocked load
  int code = 0;            // the error's code; 0 for a load that was blocked with no failure signal
  bool cancelled = false;  // superseded by another load (WebKit's network error 302)
};

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  // Shows the window without giving it the focus (focus() does that).
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status close() = 0;
  virtual Status focus() = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status minimize() = 0;
  virtual Status set_size(LogicalSize inner) = 0;
  virtual Status center() = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_decorations(bool on) = 0;

  // The address the web view currently shows.
  virtual Result<std::string> current_url() = 0;
  virtual Status navigate(const std::string& url) = 0;
  // Removes every kind of website data of the web view (cookies, storage, caches).
  virtual Status clear_browsing_data() = 0;
  // Shows an HTML string with no base address (its page has the opaque origin "null").
  virtual Status load_html(const std::string& html) = 0;

  // Called on the main thread for every failed load, cancelled ones included. The load of an
  // HTML string shown with load_html never reaches it.
  virtual Status on_load_failed(std::function<void(const LoadFailure&)> handler) = 0;
  // Called on the main thread with true when the window gains the focus, false when it loses it.
  virtual Status on_focus_changed(std::function<void(bool focused)> handler) = 0;
};

using WindowHandle = std::shared_ptr<Window>;

}  // namespace orvik::framework
