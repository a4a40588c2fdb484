// The application every test of this folder runs in: real windows on the main thread, tests on
// a thread of their own that works the windows through the App, as commands do.
//
// Pages call the test commands "report" ({key, value}: kept for the test to wait for), "echo"
// ({value}: answered back) and "fail" ({error}: rejected with it). The permission hook lets
// through local content and pages of 127.0.0.1, refuses everything else and records each check.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/web_window.h"
#include "framework/permission.h"
#include "util/json.h"

namespace orvik::test {

struct Check {
  framework::CallOrigin origin;
  std::string command;
  bool allowed;
};

framework::AppHandle app();
framework::gtk::GtkApp& gtk_app();

// The value a page reported under `key` (from any window), waiting up to `within`.
std::optional<Json> wait_report(const std::string& key,
                                std::chrono::seconds within = std::chrono::seconds(30));
// Every permission check so far.
std::vector<Check> checks();
// How many times the test command handler ran for `command`.
int handled(const std::string& command);

// Runs `fn` on the main thread and waits for it.
template <class T>
T on_main(std::function<T()> fn) {
  return *gtk_app().main_thread().call<T>([&]() -> Result<T> { return fn(); });
}

// Polls `condition` on the main thread until it holds or `within` passes; whether it held.
bool eventually(std::function<bool()> condition, std::chrono::seconds within = std::chrono::seconds(15));

// A hidden window on `url` with the initialization script `init_script`.
framework::WindowHandle open_hidden_window(const std::string& label, const std::string& url,
                                           const std::string& init_script = "");

// The real window behind a handle.
framework::gtk::WebWindow& web_window(const framework::WindowHandle& window);

// Runs the body of an async script function in the top document of `window`, in `world` (nullptr:
// the page's own); the outcome (its value as text, or "none") is filled in once it settles. The
// outcome is written and must be read on the main thread (see settled).
std::shared_ptr<std::string> run_async(const framework::WindowHandle& window, const std::string& body,
                                       const char* world = nullptr);
// The outcome of run_async once it settled (empty when it did not within `within`).
std::string settled(const std::shared_ptr<std::string>& outcome,
                    std::chrono::seconds within = std::chrono::seconds(30));

// Posts `message` (a script expression) from the relay's own world straight to the native
// handler, as only the relay can; the outcome is "ok:<answer>" or "error:<text>" ("engine:<text>"
// when the engine itself refused it).
std::shared_ptr<std::string> start_from_relay_world(const framework::WindowHandle& window,
                                                    const std::string& message);
std::string post_from_relay_world(const framework::WindowHandle& window, const std::string& message);

// A page script prelude: report(key, value) and invoke(cmd, args) through the page API.
std::string page_prelude();
// An HTML page whose head runs `script` after the prelude.
std::string page_with_script(const std::string& script, const std::string& body = "");

}  // namespace orvik::test
