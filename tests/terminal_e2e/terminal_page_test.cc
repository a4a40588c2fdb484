// The terminal's commands and events on real pages: the GTK app runs in this process on the main
// thread, the tests on a thread of their own, and each test shows a page whose script plays a
// scenario and reports what it saw through the "report" command.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "framework/app_config.h"
#include "framework/command_table.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "support/fake_programs.h"
#include "terminal/terminal_commands.h"
#include "terminal/terminal_state.h"

namespace orvik::terminal {
namespace {

using namespace std::chrono_literals;
using framework::CommandCall;

constexpr char terminal_panel[] = "https://panel.orvik.example/app/terminal?standalone=1";

struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Json> values;
  framework::AppHandle app;
};

Reports& reports() {
  static Reports* r = new Reports;
  return *r;
}

std::optional<Json> wait_report(const std::string& key, std::chrono::seconds within = 30s) {
  std::unique_lock lock(reports().mutex);
  if (!reports().changed.wait_for(lock, within, [&] { return reports().values.contains(key); }))
    return std::nullopt;
  return reports().values[key];
}

// A window labelled `label` showing a page whose script is `script`, after helpers: report(key,
// value), invoke(cmd, args), and output(id) / exited(id) fed by the terminal's events.
framework::WindowHandle show_page(const std::string& label, const std::string& script) {
  const std::string html =
      std::string("<!doctype html><html><head><meta charset=\"utf-8\"><script>\nconst api = window.") +
      framework::page_api::global_name + R"js(;
const invoke = (cmd, args) => api.core.invoke(cmd, args);
const report = (key, value) => invoke('report', {key, value});
const texts = {}, exits = {};
const seen = (id) => texts[id] || '';
const until = (test) => new Promise((done) => { const look = () => test() ? done() : setTimeout(look, 20); look(); });
)js" + script +
      "\n</script></head><body></body></html>";
  auto window = reports().app->find_window(label);
  if (!window) {
    framework::WindowSettings settings;
    settings.label = label;
    settings.page = framework::WindowPage::external("about:blank");
    auto built = reports().app->build_window(settings);
    EXPECT_TRUE(built) << built.error();
    window = *built;
  }
  EXPECT_TRUE(window->load_html(html));
  return window;
}

constexpr char collect[] = R"js(
const listening = Promise.all([
  api.event.listen('pty-data', (e) => { texts[e.payload.id] = seen(e.payload.id) + e.payload.data;
                                        (window.pieces = window.pieces || []).push(e.payload.data); }),
  api.event.listen('pty-exit', (e) => { exits[e.payload.id] = true; })]);
)js";

std::string fixture_shell(const std::string& body) {
  const auto path = orvik::testing::fresh_test_folder("e2e-shell-") / "fixture";
  orvik::testing::write_file(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

std::string js_string(const std::string& text) { return to_json_text(Json(text)); }

TEST(TerminalPage, TheDefaultShellAnswers) {
  show_page("main", std::string(collect) + R"js(
listening.then(async () => {
  const {id} = await invoke('pty_spawn', {});
  await invoke('pty_write', {id, data: 'echo $((6*7))\n'});
  setTimeout(() => report('answer-text', seen(id)), 5000);
  await until(() => /[\r\n]42\r?\n/.test(seen(id)));
  await invoke('pty_kill', {id});
  report('answer', 42);
}).catch((e) => report('answer', String(e)));)js");
  EXPECT_EQ(wait_report("answer", 10s), Json(42)) << wait_report("answer-text").value_or(Json()).dump();
}

TEST(TerminalPage, ACharacterSplitAcrossReadsArrivesWhole) {
  const std::string shell =
      fixture_shell("stty -echo; printf '\\303'; sleep 0.3; printf '\\251'; echo; sleep 30");
  show_page("main", std::string(collect) + "const shell = " + js_string(shell) + ";" + R"js(
listening.then(async () => {
  const {id} = await invoke('pty_spawn', {shell});
  await until(() => seen(id).includes('\n'));
  await invoke('pty_kill', {id});
  report('split', {text: seen(id), pieces: window.pieces.filter((p) => p !== '')});
}).catch((e) => report('split', String(e)));)js");
  const auto split = wait_report("split");
  ASSERT_TRUE(split);
  EXPECT_EQ((*split)["text"], "é\r\n");
  // The first byte came alone, so its read sent nothing; the next read sent the whole character.
  EXPECT_TRUE((*split)["pieces"][0].get<std::string>().starts_with("é")) << *split;
}

TEST(TerminalPage, ExitFollowsAKill) {
  const std::string shell = fixture_shell("echo ready; exec sleep 30");
  show_page("main", std::string(collect) + "const shell = " + js_string(shell) + ";" + R"js(
listening.then(async () => {
  const {id} = await invoke('pty_spawn', {shell});
  await until(() => seen(id).includes('ready'));
  await invoke('pty_kill', {id});
  await until(() => exits[id]);
  report('exit', id);
}).catch((e) => report('exit', String(e)));)js");
  EXPECT_TRUE(wait_report("exit").value_or(Json()).is_number());
}

// A window whose listener takes 100 ms per event would hold the reader to its pace; once the
// window is closed or shows another page, its pending deliveries complete and the reader goes on.
TEST(TerminalPage, ASlowWindowThatGoesDoesNotStallTheReader) {
  const std::string shell = fixture_shell("stty -echo -onlcr; seq 1 400000; echo end; sleep 30");
  for (const char* round : {"closed", "reloaded"}) {
    SCOPED_TRACE(round);
    const std::string ready = std::string("slow-ready-") + round;
    auto slow = show_page("slow", R"js(
api.event.listen('pty-data', () => { const end = performance.now() + 100; while (performance.now() < end) {} })
  .then(() => report()js" + js_string(ready) +
                                      R"js(, true));)js");
    ASSERT_TRUE(wait_report(ready));
    const std::string done = std::string("done-") + round, started = std::string("started-") + round;
    show_page("main", std::string(collect) + "const shell = " + js_string(shell) + ";" + R"js(
listening.then(async () => {
  const {id} = await invoke('pty_spawn', {shell});
  await until(() => seen(id).length > 0);
  await report()js" + js_string(started) +
                          R"js(, true);
  await until(() => seen(id).endsWith('end\n'));
  const lines = seen(id).split('\n');
  await invoke('pty_kill', {id});
  report()js" + js_string(done) +
                          R"js(, {lines: lines.length, last: lines[lines.length - 3]});
}).catch((e) => report()js" +
                          js_string(done) + R"js(, String(e)));)js");
    ASSERT_TRUE(wait_report(started));
    if (std::string(round) == "closed")
      EXPECT_TRUE(slow->close());
    else
      EXPECT_TRUE(slow->load_html("<!doctype html><p>another page</p>"));
    // At the slow window's pace the output would take well over a minute.
    const auto result = wait_report(done, 20s);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (Json{{"last", "400000"}, {"lines", 400002}}));
  }
}

bool handle(const framework::CommandTable& table, CommandCall& call) {
  if (call.name() == "report") {
    const Json& body = std::get<Json>(call.body());
    {
      std::lock_guard lock(reports().mutex);
      reports().values[body.value("key", "")] = body.value("value", Json());
    }
    reports().changed.notify_all();
    call.resolve(nullptr);
    return true;
  }
  return framework::dispatch(table, call);
}

}  // namespace
}  // namespace orvik::terminal

// The tests run on their own thread while the main thread runs the application's loop; a window
// stays open throughout, since the application ends with its last window.
int main(int argc, char** argv) {
  using namespace orvik;
  ::testing::InitGoogleTest(&argc, argv);
  auto table = std::make_shared<framework::CommandTable>();
  terminal::register_terminal_commands(*table, {terminal::terminal_panel});
  framework::AppConfig config;
  config.info = {"Orvik-test", "1.2.3", "io.orvik.test"};
  config.handler = [table](framework::CommandCall& call) { return terminal::handle(*table, call); };
  config.permission = [](const framework::CallOrigin&, std::string_view) -> Status { return ok(); };
  config.setup = [](const framework::AppHandle& app) -> Status {
    terminal::reports().app = app;
    app->states().manage(terminal::build_terminal_state());
    framework::WindowSettings keeper;
    keeper.label = "keeper";
    keeper.page = framework::WindowPage::external("about:blank");
    keeper.visible = false;
    if (auto built = app->build_window(keeper); !built) return fail(built.error());
    std::thread([app] { app->exit(RUN_ALL_TESTS()); }).detach();
    return ok();
  };
  return framework::run_gtk_app(std::move(config));
}
