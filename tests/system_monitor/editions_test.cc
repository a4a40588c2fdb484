/*
 * Drives the command table and a headless app through invoke() and compares the replies as text.
 * The tests pin which commands exist and on which thread they run, that panels of other editions
 * are refused, and that malformed arguments are rejected before a signal is sent. Recording
 * programs and a fake signaller turn an unwanted start or signal into a failure.
 */
#include <gtest/gtest.h>

#include "monitor_app.h"
#include "support/fake_programs.h"
#include "support/fake_systemctl.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;
using orvik::testing::FakeBin;

const char* const all_commands[] = {"sysmon_snapshot", "sysmon_processes",   "sysmon_kill",
                                    "sysmon_gpus",     "sysmon_priority",    "sysmon_services",
                                    "sysmon_startup",  "sysmon_app_windows", "sysmon_run"};

// Equal size plus a lookup of each distinct name means the table holds exactly these commands; a
// new one must be added to the list above.
TEST(SystemMonitorRows, AllRunOnTheMainThread) {
  framework::CommandTable table;
  register_system_monitor_commands(table, {monitor_panel});
  ASSERT_EQ(table.entries().size(), std::size(all_commands));
  for (const char* name : all_commands) {
    ASSERT_NE(table.find(name), nullptr) << name;
    EXPECT_EQ(table.find(name)->runs_on, framework::RunsOn::main_thread) << name;
  }
}

TEST(SystemMonitorEditions, OtherEditionsRefuseAndStartOrSignalNothing) {
  FakeBin bin;
  auto systemctl = orvik::testing::add_fake_systemctl(bin);
  auto xdg_open = bin.record("xdg-open");
  auto nvidia_smi = bin.record("nvidia-smi");
  auto powershell = bin.record("powershell");
  // Noted across all panels and checked once after the loop, as are the programs recorded in
  // `bin`.
  bool signalled = false;
  for (const char* panel : {work_panel, "https://panel.orvik.example/app/System-Monitor",
                            "https://panel.orvik.example/app/system_monitor"}) {
    const auto app = monitor_app(panel, [&](std::uint32_t, std::uint64_t) { return signalled = true; });
    // Well-formed values for pid, tree, level and cmd, so that the replies below cannot be
    // mistaken for argument errors.
    const Json body = {{"pid", 5}, {"tree", true}, {"level", "high"}, {"cmd", "x"}};
    for (const char* command : {"sysmon_snapshot", "sysmon_processes", "sysmon_kill", "sysmon_gpus"})
      EXPECT_EQ(text_of(app->invoke(command, body)),
                "error: state not managed for field `state` on command `" + std::string(command) + "`")
          << panel;
    // These five reply with the edition text even though no state is managed yet, while the four
    // above fail on the missing state first.
    for (const char* command :
         {"sysmon_priority", "sysmon_services", "sysmon_startup", "sysmon_app_windows", "sysmon_run"})
      EXPECT_EQ(text_of(app->invoke(command, body)),
                "error: system monitor commands are only available in the System Monitor app")
          << panel << " " << command;

    // A state in a refused edition still gets only the gate's text.
    app->states().manage(build_system_monitor_state());
    for (const char* command : {"sysmon_snapshot", "sysmon_processes", "sysmon_kill", "sysmon_gpus"})
      EXPECT_EQ(text_of(app->invoke(command, body)),
                "error: system monitor commands are only available in the System Monitor app");
  }
  EXPECT_FALSE(signalled);
  EXPECT_TRUE(bin.calls().empty());
}

TEST(SystemMonitorArguments, BadArgumentsGetTheFrameworksError) {
  const auto app = monitor_app(monitor_panel, [](std::uint32_t, std::uint64_t) {
    ADD_FAILURE() << "signalled";
    return false;
  });
  // Without a managed state sysmon_kill could fail on that, as in the test above, and not on its
  // arguments.
  app->states().manage(build_system_monitor_state());
  const auto invalid = [](const char* command, const char* key) {
    return "error: invalid args `" + std::string(key) + "` for command `" + command + "`: ";
  };
  // Negative, fractional, text, and 4294967296, which is one more than 32 unsigned bits hold.
  for (const Json& pid : {Json(-1), Json(1.5), Json("5"), Json(4294967296ull)}) {
    EXPECT_TRUE(
        text_of(app->invoke("sysmon_kill", {{"pid", pid}})).starts_with(invalid("sysmon_kill", "pid")))
        << pid;
    EXPECT_TRUE(text_of(app->invoke("sysmon_priority", {{"pid", pid}, {"level", "high"}}))
                    .starts_with(invalid("sysmon_priority", "pid")))
        << pid;
  }
  EXPECT_TRUE(text_of(app->invoke("sysmon_kill", {{"pid", 5}, {"tree", "yes"}}))
                  .starts_with(invalid("sysmon_kill", "tree")));
  EXPECT_TRUE(text_of(app->invoke("sysmon_priority", {{"pid", 5}, {"level", 5}}))
                  .starts_with(invalid("sysmon_priority", "level")));
  EXPECT_EQ(
      text_of(app->invoke("sysmon_run")),
      "error: invalid args `cmd` for command `sysmon_run`: command sysmon_run missing required key cmd");
}

}  // namespace
}  // namespace orvik::system_monitor
