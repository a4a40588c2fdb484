/*
 * Runs the terminal's commands in a headless app and turns the events it has emitted into text and
 * counts a test can compare. Calls go either through the app's invoke, which hands back the
 * answer, or through start, which hands back a future for answers that come later. Output arrives
 * as events in the meantime, so the waiting helpers read the whole event list again until it shows
 * what they look for.
 */
#include "terminal_app.h"

#include <unistd.h>

#include <fstream>

#include "support/fake_programs.h"
#include "terminal/terminal_commands.h"
#include "terminal/terminal_state.h"

namespace orvik::terminal::testing {

using orvik::testing::eventually;

TerminalApp::TerminalApp(const std::string& panel_url, bool with_state)
    : table(std::make_shared<framework::CommandTable>()) {
  register_terminal_commands(*table, TerminalContext{panel_url});
  // The handler holds its own reference to the table, so the table lives as long as the app can be
  // called.
  app = framework::testing::HeadlessApp::create(
      framework::AppConfig{.handler = [table = table](framework::CommandCall& call) {
        return framework::dispatch(*table, call);
      }});
  // Without the state, a test sees the answers given before any state is registered, or registers
  // one itself.
  if (with_state) app->states().manage(build_terminal_state());
}

Result<Json> TerminalApp::invoke(const std::string& name, Json body) const {
  return app->invoke(name, std::move(body));
}

std::shared_future<Result<Json>> TerminalApp::start(const std::string& name, Json body) const {
  // The promise is shared with the responder because the answer may come after this function has
  // returned.
  auto answer = std::make_shared<std::promise<Result<Json>>>();
  std::shared_future<Result<Json>> future = answer->get_future().share();
  framework::Responder responder = framework::testing::value_responder(
      [answer](Result<Json> result) { answer->set_value(std::move(result)); });
  framework::CommandCall call(name, std::move(body), nullptr, app,
                              framework::CallOrigin{"orvik://localhost", true, true, "main"}, responder);
  framework::dispatch(*table, call);
  return future;
}

std::uint32_t TerminalApp::spawn(Json body) const {
  auto answer = invoke("pty_spawn", std::move(body));
  EXPECT_TRUE(answer) << answer.error();
  // 0 stands for a failed start here, but it is also a real id once the counter has wrapped.
  return answer ? (*answer)["id"].get<std::uint32_t>() : 0;
}

std::string TerminalApp::output(std::uint32_t id) const {
  std::string text;
  // Joins the pieces in the order they were emitted; a text may be split over several events.
  for (const auto& [event, payload] : app->emitted()) {
    if (event == "pty-data" && payload["id"] == id) text += payload["data"].get<std::string>();
  }
  return text;
}

int TerminalApp::exits(std::uint32_t id) const {
  int count = 0;
  // Each comparison adds 0 or 1, so a repeated exit event shows up as 2.
  for (const auto& [event, payload] : app->emitted()) count += event == "pty-exit" && payload["id"] == id;
  return count;
}

bool TerminalApp::output_shows(std::uint32_t id, const std::string& text) const {
  return eventually([&] { return output(id).find(text) != std::string::npos; });
}

bool TerminalApp::exited(std::uint32_t id) const {
  return eventually([&] { return exits(id) > 0; });
}

std::string fixture_shell(const std::string& body) {
  // Each script gets its own folder, so files it writes beside itself as "$0.pid" don't collide.
  const auto path = orvik::testing::fresh_test_folder("shell-") / "fixture";
  orvik::testing::write_file(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

int zombie_children() {
  int zombies = 0;
  const std::string me = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are no process, and processes that ended since the listing, give no
    // line.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold blanks, so read after its last ")".
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state, parent;
    rest >> state >> parent;
    zombies += state == "Z" && parent == me;
  }
  return zombies;
}

}  // namespace orvik::terminal::testing
