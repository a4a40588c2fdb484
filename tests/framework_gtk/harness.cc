/*
 * Runs the GTK application on the main thread and the tests on a second one, with a shared record
 * between them. A page's call is checked by permit and answered by handle; both note what they saw
 * under one mutex, and a report also wakes the test waiting for it. The test side reads that
 * record, and goes through on_main for whatever touches a web view. Setup must store the
 * application handle before the test thread starts, because app() reads it without a lock.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "framework/app_config.h"
#include "framework/gtk/page_scripts.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "test_assets.h"
#include "util/json_writer.h"

namespace orvik::test {
namespace {

using framework::CallOrigin;
using framework::CommandCall;

// The mutex guards the reports, checks and counts. `app` is outside it: it is written once, before
// the test thread exists.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Json> reports;
  std::vector<Check> checks;
  std::map<std::string, int> handled;
  framework::AppHandle app;
};

// The object is never deleted, so the detached test thread can still use it while static objects
// are destroyed at exit.
Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

bool handle(CommandCall& call) {
  const Json* body = std::get_if<Json>(&call.body());
  {
    // The lock has a block of its own because the "report" branch locks the same non-recursive
    // mutex again. Counting comes before the name is matched, so a command that ends in `return
    // false` is counted too.
    std::lock_guard lock(shared().mutex);
    ++shared().handled[call.name()];
  }
  if (call.name() == "report" && body) {
    std::lock_guard lock(shared().mutex);
    // A second report under the same key replaces the first.
    shared().reports[body->value("key", "")] = body->value("value", Json());
    shared().changed.notify_all();
    call.resolve(nullptr);
    return true;
  }
  if (call.name() == "echo" && body) {
    call.resolve(body->value("value", Json()));
    return true;
  }
  if (call.name() == "echo_text" && body) {  // the same value, as text the command wrote itself
    JsonWriter out;
    out.value(body->value("value", Json()));
    call.resolve(std::move(out).finish());
    return true;
  }
  if (call.name() == "fail" && body) {
    call.reject(body->value("error", ""));
    return true;
  }
  return false;
}

Status permit(const CallOrigin& origin, std::string_view command) {
  const bool allowed = origin.local || origin.origin.starts_with("http://127.0.0.1:");
  {
    std::lock_guard lock(shared().mutex);
    shared().checks.push_back(Check{origin, std::string(command), allowed});
  }
  if (allowed) return ok();
  return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace

framework::AppHandle app() { return shared().app; }

framework::gtk::GtkApp& gtk_app() { return static_cast<framework::gtk::GtkApp&>(*shared().app); }

std::optional<Json> wait_report(const std::string& key, std::chrono::seconds within) {
  std::unique_lock lock(shared().mutex);
  // The predicate is tested before any waiting, so a wait of zero seconds just asks whether the
  // report has come. Reports are not removed: a later wait on the same key returns at once with
  // the old value, so tests need distinct keys.
  if (!shared().changed.wait_for(lock, within, [&] { return shared().reports.contains(key); }))
    return std::nullopt;
  return shared().reports[key];
}

std::vector<Check> checks() {
  std::lock_guard lock(shared().mutex);
  return shared().checks;
}

int handled(const std::string& command) {
  std::lock_guard lock(shared().mutex);
  // A command that never ran gets a new entry of 0 here, which is why even this read needs the
  // lock.
  return shared().handled[command];
}

bool eventually(std::function<bool()> condition, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    if (on_main<bool>(condition)) return true;
    // Call this from the test thread: sleeping on the main thread would stall the loop that has to
    // make the condition true.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

framework::WindowHandle open_hidden_window(const std::string& label, const std::string& url,
                                           const std::string& init_script) {
  framework::WindowSettings settings;
  settings.label = label;
  settings.page = framework::WindowPage::external(url);
  settings.visible = false;
  settings.init_script = init_script;
  auto window = app()->build_window(settings);
  // A failure here does not stop the test, so callers have to check for a null handle.
  EXPECT_TRUE(window) << (window ? "" : window.error());
  return window ? *window : nullptr;
}

framework::gtk::WebWindow& web_window(const framework::WindowHandle& window) {
  return static_cast<framework::gtk::WebWindow&>(*window);
}

std::shared_ptr<std::string> run_async(const framework::WindowHandle& window, const std::string& body,
                                       const char* world) {
  auto outcome = std::make_shared<std::string>();
  on_main<bool>([&] {
    auto settle = [](GObject* view, GAsyncResult* result, gpointer data) {
      // Takes back the heap-allocated shared_ptr passed as user data and frees it on return. That
      // copy keeps the string alive even if the test has dropped its own.
      std::unique_ptr<std::shared_ptr<std::string>> out(static_cast<std::shared_ptr<std::string>*>(data));
      // A script that throws gives a null value, recorded as "none".
      JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
      **out =
          value ? std::unique_ptr<char, decltype(&g_free)>(jsc_value_to_string(value), g_free).get() : "none";
      if (value) g_object_unref(value);
    };
    webkit_web_view_call_async_javascript_function(web_window(window).web_view(), body.c_str(), -1, nullptr,
                                                   world, nullptr, nullptr, settle,
                                                   new std::shared_ptr<std::string>(outcome));
    // By now the script has only been started; `settle` runs later from the main loop.
    return true;
  });
  return outcome;
}

std::string settled(const std::shared_ptr<std::string>& outcome, std::chrono::seconds within) {
  // Empty text means "not settled yet", so a script that returns an empty string would be waited
  // for until the time is up.
  eventually([&] { return !outcome->empty(); }, within);
  return on_main<std::string>([&] { return *outcome; });
}

std::shared_ptr<std::string> start_from_relay_world(const framework::WindowHandle& window,
                                                    const std::string& message) {
  // `message` is pasted in as code, so a string needs its own quotes. An answer that begins with
  // the error mark has the rest parsed as JSON: the mark followed by "no" in quotes becomes
  // error:no. The mark must be one character, as v[0] and slice(1) assume.
  const std::string body =
      std::string("try { const v = await window.webkit.messageHandlers.") + framework::gtk::relay_handler +
      ".postMessage(" + message + "); return v[0] === '" + framework::gtk::error_mark +
      "' ? 'error:' + JSON.parse(v.slice(1)) : 'ok:' + v; } catch (e) { return 'engine:' + e.message; }";
  return run_async(window, body, framework::gtk::relay_world);
}

std::string post_from_relay_world(const framework::WindowHandle& window, const std::string& message) {
  return settled(start_from_relay_world(window, message));
}

std::string page_prelude() {
  return std::string("const api = window.") + framework::page_api::global_name + ";\n" +
         "const invoke = (cmd, args) => api.core.invoke(cmd, args);\n"
         "const report = (key, value) => invoke('report', {key, value});\n";
}

std::string page_with_script(const std::string& script, const std::string& body) {
  // The script runs in the head, before the body is parsed, so it cannot look up body elements
  // straight away.
  return "<!doctype html><html><head><meta charset=\"utf-8\"><script>\n" + page_prelude() + script +
         "\n</script></head><body>" + body + "</body></html>";
}

}  // namespace orvik::test

// The tests run on their own thread while the main thread runs the application's loop. A window
// stays open throughout, since the application ends with its last window.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  orvik::framework::AppConfig config;
  config.info = {"Orvik-test", "1.2.3", "io.orvik.test"};
  config.handler = orvik::test::handle;
  config.permission = orvik::test::permit;
  config.assets = orvik::test::test_assets();
  config.setup = [](const orvik::framework::AppHandle& app) -> orvik::Status {
    orvik::test::shared().app = app;
    orvik::framework::WindowSettings keeper;
    keeper.label = "keeper";
    keeper.page = orvik::framework::WindowPage::external("about:blank");
    keeper.visible = false;
    if (auto built = app->build_window(keeper); !built) return orvik::fail(built.error());
    // Setup has to return before the loop can serve the tests, hence the detached thread. The
    // result of RUN_ALL_TESTS becomes the exit code, nonzero if a test failed.
    std::thread([app] { app->exit(RUN_ALL_TESTS()); }).detach();
    return orvik::ok();
  };
  return orvik::framework::run_gtk_app(std::move(config));
}
