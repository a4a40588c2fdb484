// The steps every command of the family takes: state, arguments, edition check, lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "main/config/shell_commands.h"
#include "main/dispatcher.h"
#include "shell/shell_app.h"
#include "suite_app.h"

namespace orvik::security_suite {
namespace {

using testing::SuiteApp;
using testing::text_of;

// The family's rows as registered.
std::vector<std::string> family_names() {
  framework::CommandTable table;
  register_security_suite_commands(table, testing::test_context());
  std::vector<std::string> names;
  for (const auto& entry : table.entries()) names.push_back(entry.name);
  return names;
}

// Every argument key of the family, each of a type no command accepts for it.
const Json hostile_arguments = {{"folder", 1}, {"on", "yes"}, {"mode", 1},         {"time", false}, {"id", 2},
                                {"path", {1}}, {"name", 3},   {"action", nullptr}, {"port", "80"}};

TEST(SecuritySuiteRows, AreTwentyThreeNamesOfThePermissionTablesInTheCompiledTableOnTheMainThread) {
  const auto family = family_names();
  EXPECT_EQ(family.size(), 23u);
  EXPECT_EQ(std::set<std::string>(family.begin(), family.end()).size(), family.size());
  const auto listed = config::shell_command_names();
  const auto compiled = shell::make_command_table(shell::testing::test_settings());
  for (const auto& name : family) {
    EXPECT_NE(std::ranges::find(listed, name), listed.end()) << name;
    ASSERT_NE(compiled.find(name), nullptr) << name;
    EXPECT_EQ(compiled.find(name)->runs_on, framework::RunsOn::main_thread) << name;
  }
}

TEST(SecuritySuiteFrame, TheWorkEditionRefusesEveryCommandForItsStateBeforeReadingArguments) {
  shell::testing::ShellApp shell;
  for (const auto& name : family_names()) {
    const std::string refusal = "error: state not managed for field `state` on command `" + name + "`";
    EXPECT_EQ(text_of(shell.invoke(name)), refusal);
    EXPECT_EQ(text_of(shell.invoke(name, hostile_arguments)), refusal);
  }
}

TEST(SecuritySuiteFrame, WithTheStateUnderAnotherPanelArgumentsComeFirstThenTheEditionWithoutTheLock) {
  const SuiteApp suite(testing::test_context(testing::work_panel));
  auto held = suite.state()->lock();  // a command that waited for it would never answer
  EXPECT_EQ(
      text_of(suite.invoke("shield_add", {{"folder", 1}})),
      "error: invalid args `folder` for command `shield_add`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(text_of(suite.invoke("fw_set_rule", {{"name", "n"}, {"action", "allow"}, {"port", 70000}}))
                .rfind("error: invalid args `port` for command `fw_set_rule`", 0),
            0u);
  const Json good = {{"folder", "f"},          {"on", true},  {"mode", "custom"}, {"time", "t"}, {"id", "i"},
                     {"path", "/nonexistent"}, {"name", "n"}, {"action", "allow"}};
  for (const auto& name : family_names()) {
    EXPECT_EQ(text_of(suite.invoke(name, good)),
              "error: security suite commands are only available in the Security Suite app")
        << name;
  }
  for (const char* panel :
       {"https://panel.orvik.example/app/Security-Suite", "https://x/app/security_suite"}) {
    const SuiteApp other(testing::test_context(panel));
    EXPECT_EQ(text_of(other.invoke("status")),
              "error: security suite commands are only available in the Security Suite app");
  }
}

TEST(SecuritySuiteFrame, AvScanAnswersWhileTheLockIsHeld) {
  const SuiteApp suite;
  auto held = suite.state()->lock();
  const auto answer = suite.invoke("av_scan", {{"mode", "custom"}, {"path", "/nonexistent"}});
  EXPECT_EQ(text_of(answer),
            R"({"files":[],"infected":0,"mode":"custom","root":"/nonexistent","scanned":1})");
}

}  // namespace
}  // namespace orvik::security_suite
