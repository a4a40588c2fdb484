/*
 * Checks that the twelve file commands act in one edition and are refused in the others. A list of
 * calls with complete arguments drives both tests: the first looks up each name in a registered
 * command table, the second sends each call to headless apps built for other panel addresses and
 * to the shell app. The tree those calls name is listed at the end through the file-manager
 * edition, so a command that acted before refusing would show.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "file_manager/file_manager_commands.h"
#include "file_manager_test_app.h"
#include "shell/shell_app.h"
#include "support/fake_programs.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

struct CommandCase {
  const char* name;
  Json args;
  const char* first_key;  // the first argument read; nullptr for none
};

// Every command with arguments that would do something real in the file-manager edition.
std::vector<CommandCase> every_command(const std::string& dir) {
  return {
      {"fm_roots", Json::object(), nullptr},
      {"fm_list", {{"path", dir}}, "path"},
      {"fm_search", {{"root", dir}, {"query", ""}}, "root"},
      {"fm_preview", {{"path", dir + "/file"}}, "path"},
      {"fm_props", {{"path", dir}}, "path"},
      {"fm_open", {{"path", dir}}, "path"},
      {"fm_new_file", {{"path", dir + "/new"}}, "path"},
      {"fm_mkdir", {{"path", dir + "/folder"}}, "path"},
      {"fm_rename", {{"path", dir + "/file"}, {"name", "renamed"}}, "path"},
      {"fm_copy", {{"sources", {dir + "/file"}}, {"dest", dir + "/copies"}}, "sources"},
      {"fm_move", {{"sources", {dir + "/file"}}, {"dest", dir + "/moved"}}, "sources"},
      {"fm_trash", {{"paths", {dir + "/file"}}}, "paths"},
  };
}

constexpr char refusal[] = "error: file commands are only available in the File Manager app";

TEST(FileManagerRows, TheTwelveRunOnTheMainThread) {
  framework::CommandTable table;
  register_file_manager_commands(table, {.panel_url = testing::file_manager_panel});
  const auto commands = every_command("/");
  // Equal counts, together with a successful lookup of each distinct name below, leave no room for
  // a registered command that the list lacks.
  ASSERT_EQ(table.entries().size(), commands.size());
  for (const auto& command : commands) {
    ASSERT_NE(table.find(command.name), nullptr) << command.name;
    EXPECT_EQ(table.find(command.name)->runs_on, framework::RunsOn::main_thread) << command.name;
  }
}

TEST(FileManagerRows, OtherEditionsRefuseAfterReadingTheArguments) {
  const fs::path dir = testing::fresh_tree();
  // The file has to exist, or a rename, copy, move or trash that was wrongly carried out would
  // fail without leaving a trace.
  testing::make_file(dir / "file", "x");
  orvik::testing::FakeBin bin;
  const auto open = bin.record("xdg-open");
  const auto commands = every_command(dir.string());
  // The second address differs from the accepted one in letter case and the third has an
  // underscore for the hyphen, so near matches are refused too.
  for (const char* panel : {"https://panel.orvik.example/app/system-monitor?standalone=1",
                            "https://panel.orvik.example/app/File-Manager?standalone=1",
                            "https://panel.orvik.example/app/file_manager"}) {
    const auto app = testing::file_manager_app(panel);
    for (const auto& command : commands) {
      EXPECT_EQ(text_of(app->invoke(command.name, command.args)), refusal) << panel << " " << command.name;
      if (!command.first_key) continue;
      // Without arguments the missing key is reported instead of the refusal, which shows that the
      // arguments are read before the edition is checked; for fm_list the key named is path.
      EXPECT_EQ(
          text_of(app->invoke(command.name)),
          fmt::format("error: invalid args `{0}` for command `{1}`: command {1} missing required key {0}",
                      command.first_key, command.name))
          << panel;
    }
  }
  shell::testing::ShellApp shell;
  for (const auto& command : commands) EXPECT_EQ(text_of(shell.invoke(command.name, command.args)), refusal);
  EXPECT_EQ(testing::names_of(*testing::fm("fm_list", {{"path", dir.string()}})),
            std::vector<std::string>{"file"})
      << "nothing was made, moved or removed";
  EXPECT_TRUE(open.calls().empty());
}

}  // namespace
}  // namespace orvik::file_manager
