// The application: its event loop, windows, events, managed states and exit.
//
// One App exists per process (a backend makes it: gtk/ for real windows, testing/ for tests).
// Its handle may be copied to any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/state.h"
#include "framework/status.h"
#include "framework/window.h"
#include "util/json.h"

namespace orvik::framework {

// What pages can ask the framework about the application.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

class App {
 public:
  virtual ~App() = default;

  virtual const AppInfo& info() const = 0;
  StateRegistry& states() { return states_; }

  // Builds a window; a label already in use is refused with an error text.
  virtual Result<WindowHandle> build_window(WindowSettings settings) = 0;
  // Any window by label, "main" and "splash" included; nullptr when there is none.
  virtual WindowHandle find_window(std::string_view label) = 0;

  // Sends a named event with a JSON payload to every listener in every window, from any thread.
  // An OrderedJson payload (a record) reaches the page with its keys in their written order.
  Status emit(const std::string& event, const Json& payload) { return emit_text(event, to_json_text(payload)); }
  Status emit(const std::string& event, const OrderedJson& payload) {
    return emit_text(event, to_json_text(payload));
  }
  // The same with the payload's JSON text already written.
  virtual Status emit_text(const std::string& event, std::string payload_json) = 0;

  // As emit, for a sender that paces itself by what the pages take: `delivered` runs exactly
  // once, on the main thread, when every window listening for the event has finished handling
  // it (at once when none listens), or when it never will be (the window went, the loop ended;
  // inline before returning when the send fails). It must be cheap and take no lock the sender
  // holds. Events of both kinds from one thread reach each page in the order sent.
  Status emit_with_receipt(const std::string& event, const Json& payload, std::function<void()> delivered) {
    return emit_text_with_receipt(event, to_json_text(payload), std::move(delivered));
  }
  virtual Status emit_text_with_receipt(const std::string& event, std::string payload_json,
                                        std::function<void()> delivered) = 0;

  // Runs `fn` on the main thread: inline when already there, else posted to the event loop.
  // Fails when the event loop is gone.
  virtual Status run_on_main(std::function<void()> fn) = 0;
  virtual bool on_main_thread() const = 0;

  // Ends the event loop with `code`, from any thread; the process ends when the loop ends.
  virtual void exit(int code) = 0;

 private:
  StateRegistry states_;
};

using AppHandle = std::shared_ptr<App>;

}  // namespace orvik::framework
