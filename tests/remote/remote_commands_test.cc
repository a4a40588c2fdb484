#include "remote/remote_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "remote/engine_scripts.h"
#include "support/fake_programs.h"

namespace orvik::remote {
namespace {

namespace fs = std::filesystem;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;

constexpr char remote_panel[] = "https://panel.orvik.example/app/remote-desktop?standalone=1&sv=9.11.0.12";
constexpr char work_panel[] = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

class RemoteCommands : public ::testing::Test {
 protected:
  // A headless app whose remote commands see `panel_url` and this test's program folder.
  std::shared_ptr<framework::testing::HeadlessApp> app_for(const std::string& panel_url) const {
    auto table = std::make_shared<framework::CommandTable>();
    register_remote_commands(*table, RemoteContext{panel_url, own_folder});
    return framework::testing::HeadlessApp::create(framework::AppConfig{
        .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  }
  Result<Json> invoke(const std::string& name, Json body = Json::object()) const {
    return app_for(remote_panel)->invoke(name, std::move(body));
  }
  FakeProgram install_engine() const { return FakeProgram(own_folder / "engine" / "orvikremotedesktop.exe"); }

  // Every single-quote form in the program's folder, so the scripts must quote them all.
  fs::path own_folder = fresh_test_folder("rd-") / "it's ‘a’ ‚b‛";
  ScopedEnv program_files{"ProgramFiles", std::nullopt};
  ScopedEnv program_w6432{"ProgramW6432", std::nullopt};
  FakeBin bin;
  FakeProgram powershell = bin.record("powershell");
};

const char* const all_commands[] = {"orvik_rd_start", "orvik_rd_set_password", "orvik_rd_new_password",
                                    "orvik_rd_info"};

TEST(RemoteRows, AreAllAsyncTasks) {
  framework::CommandTable table;
  register_remote_commands(table, RemoteContext{remote_panel, std::nullopt});
  ASSERT_EQ(table.entries().size(), std::size(all_commands));
  for (const char* name : all_commands) {
    ASSERT_NE(table.find(name), nullptr) << name;
    EXPECT_EQ(table.find(name)->runs_on, framework::RunsOn::async_task) << name;
  }
}

TEST_F(RemoteCommands, OtherEditionsRefuseEveryCommandBeforeAnythingElse) {
  auto engine = install_engine();
  for (const char* panel : {work_panel, "https://panel.orvik.example/app/Remote-Desktop?standalone=1",
                            "https://panel.orvik.example/app/remote_desktop"}) {
    const auto app = app_for(panel);
    for (const char* command : all_commands) {
      for (const char* password : {"acceptable password", "bad'"}) {
        EXPECT_EQ(text_of(app->invoke(command, {{"password", password}})),
                  "error: not the remote-desktop app")
            << panel << " " << command;
      }
    }
    EXPECT_EQ(
        text_of(app->invoke("orvik_rd_set_password")),
        "error: invalid args `password` for command `orvik_rd_set_password`: command orvik_rd_set_password "
        "missing required key password");
  }
  EXPECT_TRUE(powershell.calls().empty());
  EXPECT_TRUE(engine.calls().empty());
  EXPECT_EQ(text_of(app_for("https://127.0.0.1/x/app/remote-desktop")->invoke("orvik_rd_info")),
            R"({"id":null,"installed":true})");
}

TEST_F(RemoteCommands, PasswordsAreCheckedBeforeTheEngineIsLookedFor) {
  const struct {
    std::string password;
    bool acceptable;
  } cases[] = {
      {"1234567", false},
      {"12345678", true},
      {"ééééééé", false},
      {"éééééééé", true},
      {"😀😀😀😀😀😀😀😀", true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {std::string(125, 'a') + "€", true},
      {std::string(126, 'a') + "€", false},
      {"abc'defgh", false},
      {"abc\"defgh", false},
      {"", false},
      {"pa‘ss’wo‚rd‛", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(invoke("orvik_rd_set_password", {{"password", c.password}})),
              c.acceptable ? "error: engine not installed" : "error: bad password")
        << c.password;
  }
  EXPECT_TRUE(text_of(invoke("orvik_rd_set_password", {{"password", 12345678}}))
                  .starts_with("error: invalid args `password` for command `orvik_rd_set_password`: "));
  EXPECT_TRUE(powershell.calls().empty());
}

TEST_F(RemoteCommands, WithNoEngineInfoSaysNotInstalledAndTheOthersRefuse) {
  EXPECT_EQ(text_of(invoke("orvik_rd_info")), R"({"installed":false})");
  EXPECT_EQ(text_of(invoke("orvik_rd_start")), "error: engine not installed");
  EXPECT_EQ(text_of(invoke("orvik_rd_new_password")), "error: engine not installed");
  EXPECT_EQ(text_of(invoke("orvik_rd_set_password", {{"password", "long enough"}})),
            "error: engine not installed");
  EXPECT_TRUE(powershell.calls().empty());
}

TEST(PowerShellQuoting, DoublesEverySingleQuoteForm) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"", "''"},
      {"plain", "'plain'"},
      {"it's", "'it''s'"},
      {"‘a’‚b‛", "'‘‘a’’‚‚b‛‛'"},
      {"'; Remove-Item C:\\ -Recurse; '", "'''; Remove-Item C:\\ -Recurse; '''"},
      {"\"$(x)\"", "'\"$(x)\"'"},
  };
  for (const auto& c : cases) EXPECT_EQ(powershell_single_quoted(c.text), c.quoted) << c.text;
}

TEST_F(RemoteCommands, ElevatedOptionsGoThroughPowerShellQuotedWhateverItAnswers) {
  auto engine = install_engine();
  const std::string quoted_engine =
      "'" + own_folder.parent_path().string() + "/it''s ‘‘a’’ ‚‚b‛‛/engine/orvikremotedesktop.exe'";
  powershell.exit_with(1);
  EXPECT_EQ(text_of(invoke("orvik_rd_start")), "null");
  EXPECT_EQ(text_of(invoke("orvik_rd_set_password", {{"password", "pa‘ss’wo‚rd‛ x"}})), "null");
  ASSERT_EQ(powershell.calls().size(), 2u);
  EXPECT_EQ(powershell.calls()[0],
            (Call{"-NoProfile", "-NonInteractive", "-Command",
                  "Start-Process -FilePath " + quoted_engine +
                      " -ArgumentList '--install-service' -Verb RunAs -WindowStyle Hidden"}));
  EXPECT_EQ(
      powershell.calls()[1],
      (Call{"-NoProfile", "-NonInteractive", "-Command",
            "Start-Process -FilePath " + quoted_engine +
                " -ArgumentList '--password','pa‘‘ss’’wo‚‚rd‛‛ x' -Verb RunAs -WindowStyle Hidden -Wait"}));
  EXPECT_TRUE(engine.calls().empty());
}

TEST_F(RemoteCommands, APowerShellThatCannotBeStartedAnswersTheSystemTextWithoutThePassword) {
  install_engine();
  fs::remove(powershell.path());
  bin.only();
  const std::string password = "never-written-1";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(text_of(invoke("orvik_rd_start")), "error: No such file or directory (os error 2)");
  EXPECT_EQ(text_of(invoke("orvik_rd_set_password", {{"password", password}})),
            "error: No such file or directory (os error 2)");
  const std::string written =
      ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.find(password), std::string::npos) << written;
}

// A PowerShell that fails to parse its script prints the script back; none of that may reach the
// program's own output.
TEST_F(RemoteCommands, WhatPowerShellPrintsOfTheScriptIsNeverPassedOn) {
  install_engine();
  bin.record("powershell", "printf '%s\\n' \"$*\"; printf '%s\\n' \"$*\" >&2");
  const std::string password = "never-written-2";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(text_of(invoke("orvik_rd_set_password", {{"password", password}})), "null");
  const std::string written =
      ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.find(password), std::string::npos) << written;
  ASSERT_EQ(powershell.calls().size(), 1u);
  EXPECT_NE(powershell.calls()[0].back().find(password), std::string::npos);
}

TEST_F(RemoteCommands, ANewPasswordIsMadeByTheEngineAndNotPassedOn) {
  auto engine = install_engine();
  engine.print("new password: Secr3t-Word\n");
  engine.exit_with(4);
  EXPECT_EQ(text_of(invoke("orvik_rd_new_password")), "null");
  EXPECT_EQ(engine.calls(), (std::vector<Call>{{"--orvik-new-password"}}));
  EXPECT_TRUE(powershell.calls().empty());
}

TEST_F(RemoteCommands, InfoIsTheEnginesFirstObjectLineWithInstalledAndId) {
  auto engine = install_engine();
  const struct {
    std::string output;
    std::string info;
  } cases[] = {
      {"Engine 2.1 ready\n   {\"service\":false,\"id\":\"123 456\",\"version\":\"2.1\"}\n",
       R"({"id":null,"installed":true,"service":false,"version":"2.1"})"},
      {"{\"service\":true,\"id\":\"123 456\",\"installed\":false}",
       R"({"id":"123 456","installed":true,"service":true})"},
      {"{\"service\":true,\"id\":{\"n\":7}}", R"({"id":{"n":7},"installed":true,"service":true})"},
      {"{\"service\":true}", R"({"installed":true,"service":true})"},
      {"{\"service\":\"true\",\"id\":\"x\"}", R"({"id":null,"installed":true,"service":"true"})"},
      {"{\"service\":1,\"id\":\"x\"}", R"({"id":null,"installed":true,"service":1})"},
      {"banner\r\n\r\n{\"id\":\"x\",\"b\":1}\r\n{\"id\":\"second\"}\r\n",
       R"({"b":1,"id":null,"installed":true})"},
      {"no object here\nat all", R"({"id":null,"installed":true})"},
      {"", R"({"id":null,"installed":true})"},
      {"{not json\n{\"service\":true,\"id\":\"later\"}", R"({"id":null,"installed":true})"},
      {"\xEF\xBB\xBF{\"service\":true,\"id\":\"bom\"}", R"({"id":null,"installed":true})"},
      {"{\"id\":\"bad \xFF byte\",\"service\":true}", R"({"id":"bad )"
                                                      "\xEF\xBF\xBD"
                                                      R"( byte","installed":true,"service":true})"},
  };
  for (const auto& c : cases) {
    engine.print(c.output);
    EXPECT_EQ(text_of(invoke("orvik_rd_info")), c.info) << c.output;
  }
  const auto calls = engine.calls();
  EXPECT_EQ(calls.size(), std::size(cases));
  EXPECT_EQ(calls.back(), Call{"--orvik-info"});
  EXPECT_TRUE(powershell.calls().empty());
}

TEST_F(RemoteCommands, AnEngineThatCannotBeStartedAnswersTheSystemText) {
  fs::create_directories(own_folder / "engine");
  std::ofstream(own_folder / "engine" / "orvikremotedesktop.exe") << "not a program";
  EXPECT_EQ(text_of(invoke("orvik_rd_info")), "error: Permission denied (os error 13)");
  EXPECT_EQ(text_of(invoke("orvik_rd_new_password")), "error: Permission denied (os error 13)");
}

}  // namespace
}  // namespace orvik::remote
