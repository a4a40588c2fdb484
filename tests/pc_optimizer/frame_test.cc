/*
 * Checks where the optimizer commands run and which panels may use them. There are two refusals:
 * without a registered state a command answers that the state is not managed, and with a state
 * under another panel it answers the edition text. The tests that invoke commands put a junk file
 * in place first, so that they can look at where it ends up.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "junk_folders.h"
#include "main/app_setup.h"
#include "optimizer_app.h"
#include "shell_app.h"

namespace orvik::pc_optimizer::testing {
namespace {

const char* const all_commands[] = {"opt_disk_usage", "opt_services", "opt_startup", "opt_scan_junk",
                                    "opt_clean"};

const char other_edition[] = "error: pc optimizer commands are only available in the PC Optimizer app";

std::string not_managed(const std::string& command) {
  return "error: state not managed for field `state` on command `" + command + "`";
}

TEST(PcOptimizerRows, AllRunOnTheMainThread) {
  framework::CommandTable table;
  register_pc_optimizer_commands(table, optimizer_panel);
  // With the size equal, finding each name below means the table holds these commands and no
  // others.
  ASSERT_EQ(table.entries().size(), std::size(all_commands));
  for (const char* name : all_commands) {
    ASSERT_NE(table.find(name), nullptr) << name;
    EXPECT_EQ(table.find(name)->runs_on, framework::RunsOn::main_thread) << name;
  }
}

TEST(PcOptimizerEditions, TheSetUpRegistersTheStateInItsOwnEditionOnly) {
  orvik::testing::FakeBin no_programs{orvik::testing::FakeBin::PathUse::only};
  for (const auto& [panel, registered] :
       {std::pair{shell::testing::work_panel, false}, {optimizer_panel, true}}) {
    auto app = framework::testing::HeadlessApp::create();
    shell::SetupHooks hooks;
    hooks.start_gate = [](shell::SplashGate) {};
    ASSERT_TRUE(shell::app_setup(app, {"Quorvel", panel}, shell::testing::test_settings(panel), hooks));
    EXPECT_EQ(app->states().get<PcOptimizerState>() != nullptr, registered) << panel;
  }
}

// Page arguments, a forged "state" among them, change nothing.
TEST(PcOptimizerEditions, OnlyThePcOptimizerHasTheStateSoEveryOtherRefusesBeforeTheCheck) {
  JunkFolders f;
  f.file(f.logs / "a.log");
  for (const char* edition :
       {"work", "remote-desktop", "file-manager", "terminal", "system-monitor", "security-suite"}) {
    const OptimizerApp app(panel_of(edition));
    for (const std::string command : all_commands)
      EXPECT_EQ(text_of(app.invoke(command, {{"state", {{"x", 1}}}})), not_managed(command)) << edition;
  }
  // Here the registration function itself is called with the work panel and must leave the app
  // without a state.
  shell::testing::ShellApp shipped;
  register_pc_optimizer_state(*shipped.app, shell::testing::work_panel);
  for (const std::string command : all_commands)
    EXPECT_EQ(text_of(shipped.invoke(command)), not_managed(command));

  // The page's null "state" and its "root" do not stop the commands: opt_clean still moves a.log
  // into the recycle folder.
  const OptimizerApp optimizer;
  for (const std::string command : all_commands)
    EXPECT_TRUE(optimizer.invoke(command, {{"state", nullptr}, {"root", "/etc"}})) << command;
  EXPECT_TRUE(fs::exists(f.recycle / "a.log"));
}

// The edition check comes before the lock: it answers at once while another command holds it.
TEST(PcOptimizerEditions, AStateUnderAnotherPanelAnswersTheEditionTextAtOnceAndChangesNothing) {
  JunkFolders f;
  f.file(f.logs / "a.log");
  // The capitalised name counts as another panel too, so letter case matters.
  for (const std::string& panel : {shell::testing::work_panel, panel_of("PC-Optimizer")}) {
    const OptimizerApp app(panel, StateUse::always);
    // `held` is set only once the lock is taken, so the commands below surely run while another
    // thread has it. `release` comes after them, so a command that waited for the lock would hang
    // the test instead of passing late.
    std::promise<void> held, release;
    std::thread holder([&, state = app.app->states().get<PcOptimizerState>()] {
      auto lock = state->lock();
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    for (const std::string command : all_commands)
      EXPECT_EQ(text_of(app.invoke(command)), other_edition) << panel;
    // The holder waits for this before it ends; joining first would wait forever.
    release.set_value();
    holder.join();
  }
  EXPECT_EQ(f.tree(), std::vector<std::string>{"logs/a.log"});
}

}  // namespace
}  // namespace orvik::pc_optimizer::testing
