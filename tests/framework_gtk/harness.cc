#include "harness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "framework/app_config.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "test_assets.h"

namespace orvik::test {
namespace {

using framework::CallOrigin;
using framework::CommandCall;

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Json> reports;
  std::vector<Check> checks;
  std::map<std::string, int> handled;
  framework::AppHandle app;
};

Shared& shared() {
  static Shared* s = new Shared;
  return *s;
}

bool handle(CommandCall& call) {
  const Json* body = std::get_if<Json>(&call.body());
  {
    std::lock_guard lock(shared().mutex);
    ++shared().handled[call.name()];
  }
  if (call.name() == "report" && body) {
    std::lock_guard lock(shared().mutex);
    shared().reports[body->value("key", "")] = body->value("value", Json());
    shared().changed.notify_all();
    call.resolve(nullptr);
    return true;
  }
  if (call.name() == "echo" && body) {
    call.resolve(body->value("value", Json()));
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
  return shared().handled[command];
}

bool eventually(std::function<bool()> condition, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    if (on_main<bool>(condition)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

framework::gtk::WebWindow& web_window(const framework::WindowHandle& window) {
  return static_cast<framework::gtk::WebWindow&>(*window);
}

std::string page_prelude() {
  return std::string("const api = window.") + framework::page_api::global_name + ";\n" +
         "const invoke = (cmd, args) => api.core.invoke(cmd, args);\n"
         "const report = (key, value) => invoke('report', {key, value});\n";
}

std::string page_with_script(const std::string& script, const std::string& body) {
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
    std::thread([app] { app->exit(RUN_ALL_TESTS()); }).detach();
    return orvik::ok();
  };
  return orvik::framework::run_gtk_app(std::move(config));
}
