// How an application ends, seen from outside: a child process (app_child.cc) per ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace orvik::test {
namespace {

// A child that cannot be started is recorded as a failure and an empty result is returned. EXPECT
// is used because gtest's ASSERT macros need a function returning void.
platform::ProcessExit run_child(const std::string& mode,
                                std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
  const std::vector<std::string> args{mode};
  auto ran = platform::run_process(
      ORVIK_APP_CHILD, args,
      {.out = platform::Output::capture, .err = platform::Output::capture, .env = std::move(env)});
  EXPECT_TRUE(ran) << (ran ? "" : ran.error());
  return ran ? *ran : platform::ProcessExit{};
}

TEST(ProcessEnd, FaultsEndTheProcessWithTheirReport) {
  struct Case {
    const char* name;
    std::string mode;
    // The no-display case pairs std::nullopt with the variables through which GTK finds or chooses
    // its display.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    std::string report;
  };
  const Case cases[] = {
      {"a failing set-up step", "setup-fails", {}, "Failed to setup app: the disk is full\n"},
      {"no display to open",
       "plain",
       {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"GDK_BACKEND", std::nullopt}},
       "error while running orvik desktop shell: cannot open the display\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ended = run_child(c.mode, c.env);
    ASSERT_TRUE(ended.code);
    EXPECT_NE(*ended.code, 0);
    // Only the end of stderr is compared, so library warnings printed before the report do not
    // fail the case.
    EXPECT_TRUE(ended.err.ends_with(c.report)) << ended.err;
    EXPECT_EQ(ended.out, "");
  }
}

// The child prints one line per late operation, and the whole output is compared, so order counts
// too. Each request must come back with an error, and the process must still end with code 0.
TEST(ProcessEnd, OperationsAskedForAfterTheLoopEndedAnswerAnError) {
  auto ended = run_child("after-loop");
  ASSERT_TRUE(ended.code);
  EXPECT_EQ(*ended.code, 0) << ended.err;
  EXPECT_EQ(ended.out,
            "show: error: the event loop is gone\n"
            "current url: error: the event loop is gone\n"
            "build window: error: the event loop is gone\n"
            "run on main: error: the event loop is gone\n"
            "emit: error: the event loop is gone\n"
            "exit 0\n");
}

}  // namespace
}  // namespace orvik::test
