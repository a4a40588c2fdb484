/*
 * Drives the gate commands through a headless application and looks at the answer, the operations
 * the window recorded and the flag PAGE_READY. The window's label and the address it reports
 * together decide whether a page is the application's own, so the tests vary both. PAGE_READY
 * lives outside the ShellApp that each test builds, so a value set by one test is still there in
 * the next, and the tests that expect false have to run before the one that sets it.
 */
#include "main/gate_commands.h"

#include <gtest/gtest.h>

#include "main/own_page.h"
#include "main/splash_gate.h"
#include "shell_app.h"

namespace orvik::shell {
namespace {

using testing::ShellApp;
using testing::work_panel;

TEST(OwnPage, LabelAndAddressTable) {
  const struct {
    const char* label;
    const char* url;
    bool own;
  } cases[] = {
      {"main", "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12", true},
      {"main", "https://panel.orvik.example/other/path?q#f", true},
      {"main", "https://panel.orvik.example:8443/x", true},
      {"main", "https://PANEL.ORVIK.EXAMPLE/x", true},
      {"main", "https://user@panel.orvik.example/x", true},
      {"main", "http://panel.orvik.example/x", false},
      {"main", "https://other.example/x", false},
      {"main", "https://sub.panel.orvik.example/x", false},
      {"main", "about:blank", false},
      {"main", "orvik://localhost/index.html", false},
      {"main", "not a url", false},
      {"Main", "https://panel.orvik.example/x", false},
      {"main ", "https://panel.orvik.example/x", false},
      {"orvik-game", "https://panel.orvik.example/x", false},
      {"orvik-battle-1", "https://panel.orvik.example/x", false},
      {"splash", "https://panel.orvik.example/x", false},
  };
  for (const auto& c : cases) {
    // A new application for each row, because many rows reuse the label "main".
    ShellApp shell;
    auto window = shell.add_window(c.label, c.url);
    EXPECT_EQ(is_own_page(*window, work_panel), c.own) << c.label << " " << c.url;
  }
}

TEST(OwnPage, FalseWhenTheAddressCannotBeHadOrThePanelDoesNotParse) {
  ShellApp shell;
  auto window = shell.add_window("main", "https://panel.orvik.example/x");
  EXPECT_FALSE(is_own_page(*window, "no panel"));
  // From here on the window answers the address query with an error. The result is a plain false,
  // so a page whose address is unknown is treated as foreign.
  window->fail_operation("current_url", "the web view is gone");
  EXPECT_FALSE(is_own_page(*window, work_panel));
}

TEST(GateCommands, OpenAndShowShowTheOwnPageOnly) {
  for (const char* command : {"orvik_gate_open", "orvik_gate_show"}) {
    ShellApp shell;
    // The port is one the panel address does not have, and the page still counts as own.
    auto main = shell.add_window("main", "https://panel.orvik.example:9/x");
    main->clear_operations();
    EXPECT_EQ(shell.invoke(command), Json(nullptr)) << command;
    // The exact list also fixes the order: the address is asked for before the window is shown.
    EXPECT_EQ(main->operations(), (std::vector<std::string>{"current_url", "show"})) << command;

    auto game = shell.add_window("orvik-game", "https://panel.orvik.example/x");
    game->clear_operations();
    EXPECT_EQ(shell.invoke(command, Json::object(), "orvik-game"),
              Result<Json>(fail("gate: not the application's own page")));
    // The foreign window was asked for its address, and no "show" followed.
    EXPECT_EQ(game->operations(), (std::vector<std::string>{"current_url"}));

    // An error from the window itself becomes the command's answer unchanged.
    main->fail_operation("show", "cannot show");
    EXPECT_EQ(shell.invoke(command), Result<Json>(fail("cannot show")));
    EXPECT_FALSE(PAGE_READY.load()) << "the gate commands never touch the ready flag";
  }
}

TEST(GateCommands, ReadyFromOtherPagesIsRefused) {
  ShellApp shell;
  shell.add_window("main", "http://panel.orvik.example/x");
  EXPECT_EQ(shell.invoke("orvik_app_ready"), Result<Json>(fail("ready: not the application's own page")));
  EXPECT_FALSE(PAGE_READY.load());
}

TEST(GateCommands, AFrameInsideTheOwnPageIsRefused) {
  ShellApp shell;
  auto main = shell.add_window("main", work_panel);
  main->clear_operations();
  // Differs from the origin that ShellApp::invoke builds only in the third value, which is false
  // here and true there. Address and label are those of the own page, so that value alone causes
  // the refusal.
  const framework::CallOrigin frame{"https://panel.orvik.example", false, false, "main"};
  EXPECT_EQ(shell.app->invoke("orvik_gate_open", Json::object(), frame),
            Result<Json>(fail("gate: not the application's own page")));
  EXPECT_EQ(shell.app->invoke("orvik_app_ready", Json::object(), frame),
            Result<Json>(fail("ready: not the application's own page")));
  // Not even "current_url" is recorded, so the frame is turned away before the window is asked
  // anything.
  EXPECT_EQ(main->operations(), std::vector<std::string>{}) << "nothing was shown";
  EXPECT_FALSE(PAGE_READY.load());
}

TEST(GateCommands, WithoutACallingWindowTheFrameworkErrorAnswers) {
  ShellApp shell;
  for (const char* command : {"orvik_gate_open", "orvik_app_ready"}) {
    // No window has this label. Only a fragment of the framework's message is compared below, not
    // its whole wording.
    auto answer = shell.invoke(command, Json::object(), "no-such-window");
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("not part of one"), std::string::npos) << answer.error();
  }
}

// Last, since the flag is never cleared.
TEST(GateCommands, ReadySetsTheFlagAndAnswersNullEveryTime) {
  ShellApp shell;
  auto main = shell.add_window("main", work_panel);
  main->clear_operations();
  EXPECT_EQ(shell.invoke("orvik_app_ready"), Json(nullptr));
  EXPECT_TRUE(PAGE_READY.load());
  EXPECT_EQ(shell.invoke("orvik_app_ready"), Json(nullptr));
  // Each of the two calls asked for the address again, and neither showed the window: the command
  // only sets the flag.
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"current_url", "current_url"}));
}

}  // namespace
}  // namespace orvik::shell
