#include "main/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "shell_app.h"
#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

using orvik::testing::FakeBin;
using testing::ShellApp;

TEST(Dispatcher, OnlyExactNamesAreServed) {
  FakeBin fakes{FakeBin::PathUse::only};
  fakes.record("which");
  fakes.record("spd-say");
  ShellApp shell;
  shell.add_window("main", testing::work_panel);
  for (const char* name : {"TTS_SPEAK", "tts_speak ", " tts_speak", "Tts_speak", "tts_", "tavo_devtools",
                           "tavo_private_window", "tavo_set_options", ""}) {
    EXPECT_EQ(shell.invoke(name, {{"text", "hello"}}), Result<Json>(fail(framework::command_not_found(name))))
        << name;
  }
  EXPECT_TRUE(fakes.calls().empty()) << "no handler ran";
}

TEST(Dispatcher, EachServedNameHasARow) {
  ShellApp shell;
  for (const char* name :
       {"orvik_window_ctl", "orvik_open_window", "orvik_open_app_window", "orvik_gate_open",
        "orvik_gate_show", "orvik_app_ready", "tts_available", "tts_speak", "tts_stop"}) {
    EXPECT_TRUE(shell.table->find(name)) << name;
  }
  EXPECT_EQ(shell.table->find("orvik_window_ctl")->runs_on, framework::RunsOn::async_task);
  EXPECT_EQ(shell.table->find("orvik_open_window")->runs_on, framework::RunsOn::async_task);
  EXPECT_EQ(shell.table->find("orvik_open_app_window")->runs_on, framework::RunsOn::main_thread);
  EXPECT_EQ(shell.table->find("tts_speak")->runs_on, framework::RunsOn::main_thread);
}

TEST(Dispatcher, TheGateNamesBehaveAlike) {
  for (const char* url : {"https://panel.orvik.example/x", "https://other.example/x"}) {
    std::vector<std::pair<Result<Json>, std::vector<std::string>>> seen;
    for (const char* name : {"orvik_gate_open", "orvik_gate_show"}) {
      ShellApp shell;
      auto main = shell.add_window("main", url);
      main->clear_operations();
      seen.emplace_back(shell.invoke(name), main->operations());
    }
    EXPECT_EQ(seen[0], seen[1]) << url;
  }
}

TEST(Dispatcher, AnAsyncCommandAnswersFromItsTaskAfterTheDispatcherReturned) {
  ShellApp shell;
  auto main = shell.add_window("main", testing::work_panel);
  std::promise<std::pair<std::thread::id, Result<Json>>> answered;
  framework::Responder responder = framework::testing::value_responder([&](Result<Json> answer) {
    answered.set_value({std::this_thread::get_id(), std::move(answer)});
  });
  framework::CommandCall call("orvik_window_ctl", Json{{"op", 5}}, main, shell.app,
                              {"orvik://localhost", true, true, "main"}, responder);
  EXPECT_TRUE(framework::dispatch(*shell.table, call));
  auto [thread, answer] = answered.get_future().get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(answer,
            Result<Json>(fail("invalid args `op` for command `orvik_window_ctl`: invalid type: integer "
                              "`5`, expected a string")));
}

TEST(Dispatcher, ARawBodyFailsTheFirstArgumentRead) {
  ShellApp shell;
  shell.add_window("main", testing::work_panel);
  framework::CallOrigin origin{"https://panel.orvik.example", false, true, "main"};
  EXPECT_EQ(
      shell.app->invoke_raw("tts_speak", {1, 2, 3}, origin),
      Result<Json>(fail("invalid args `text` for command `tts_speak`: invalid type: bytes, expected a map of "
                        "named arguments")));
}

TEST(Dispatcher, ACallWithoutAWindowGetsTheFrameworkError) {
  ShellApp shell;
  auto answer = shell.invoke("orvik_window_ctl", {{"op", "close"}}, "not-a-window");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            "command orvik_window_ctl expected a window for key `window`, but the calling webview is not "
            "part of one");
}

}  // namespace
}  // namespace orvik::shell
