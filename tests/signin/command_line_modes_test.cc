// The two command-line modes of the real program, run as processes with no display, against a
// real secret service: their lines, streams and exit codes. The program is this build's, whose
// service is not on loopback, so no case here lets it send a request (a sign-out with a stored
// record is run end to end, against the program built for the test service).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/process.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/signed_out_marker.h"
#include "signin_fixture.h"

namespace orvik::signin::testing {
namespace {

namespace fs = std::filesystem;

struct ModeRun {
  int code;
  std::string out, err;
};

class CommandLineModes : public SigninTest {
 protected:
  // The program with `args`, its sign-in folder this test's, and no display to open.
  ModeRun run(std::vector<std::string> args,
              std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
    platform::ProcessOptions options{.out = platform::Output::capture, .err = platform::Output::capture};
    options.env = {
        {"ORVIK_SIGNIN_DIR", folder.string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    auto done = platform::run_process(ORVIK_SHELL_PROGRAM, args, options);
    EXPECT_TRUE(done) << (done ? "" : done.error());
    if (!done) return {-1, "", ""};
    EXPECT_EQ(done->signal, std::nullopt);
    return {done->code.value_or(-1), done->out, done->err};
  }

  std::int64_t marker() const { return shared_signin::read_signed_out_at(folder); }
};

const std::string signed_in = "shared sign-in: signed in\n";
const std::string signed_out = "shared sign-in: signed out\n";
const std::string no_record = "shared sign-in: signed out (no record)\n";
// The bus of no secret service at all.
const std::pair<std::string, std::optional<std::string>> no_store = {"DBUS_SESSION_BUS_ADDRESS",
                                                                     "unix:path=/nonexistent/bus"};

TEST_F(CommandLineModes, TheStateModeWritesOneLineAndEndsWithZero) {
  struct Case {
    std::string name;
    std::optional<std::string> stored;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"a valid record", record_text(), {"--orvik-signin-state"}, {}, signed_in},
      {"no record", std::nullopt, {"--orvik-signin-state"}, {}, signed_out},
      {"a record that breaks its rules",
       R"({"v":1,"user_id":"","refresh_token":"abcdefghij0123456789"})",
       {"--orvik-signin-state"},
       {},
       signed_out},
      {"the store unreadable", record_text(), {"--orvik-signin-state"}, {no_store}, signed_out},
      {"sharing off is not consulted",
       record_text(),
       {"--orvik-signin-state"},
       {{"ORVIK_SHARED_SIGNIN", "0"}},
       signed_in},
      {"both options, state first",
       record_text(),
       {"--orvik-signin-state", "--orvik-signout"},
       {},
       signed_in},
      {"both options, sign-out first",
       record_text(),
       {"--orvik-signout", "--orvik-signin-state"},
       {},
       signed_in},
      {"after a deep link",
       record_text(),
       {"https://panel.orvik.example/app/work", "--orvik-signin-state"},
       {},
       signed_in},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    write_marker("500\n");
    if (c.stored) store_record(*c.stored);
    auto done = run(c.args, c.env);
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.out, c.out);
    EXPECT_EQ(done.err, "");
    EXPECT_EQ(marker(), 500) << "nothing is signed out";
    EXPECT_EQ(stored_record(), c.stored == record_text() ? c.stored : std::nullopt) << "the record stays";
    EXPECT_FALSE(lock_file_exists());
    TearDown();
  }
}

TEST_F(CommandLineModes, TheSignOutModeWithoutARecordStillAdvancesTheMarker) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
  };
  const std::vector<Case> cases = {
      {"alone", {"--orvik-signout"}, {}},
      {"after a deep link", {"https://panel.orvik.example/app/work?x=1", "--orvik-signout"}, {}},
      {"sharing off is not consulted", {"--orvik-signout"}, {{"ORVIK_SHARED_SIGNIN", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::int64_t ahead = 9'000'000'000'000'000;
    write_marker(std::to_string(ahead) + "\n");
    auto done = run(c.args, c.env);
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.out, no_record);
    EXPECT_EQ(done.err, "");
    EXPECT_EQ(marker(), ahead + 1);
    EXPECT_FALSE(lock_file_exists());
    TearDown();
  }
}

TEST_F(CommandLineModes, AFailedSignOutWritesItsCodeToStandardErrorAndEndsWithTwo) {
  store_record(record_text());
  write_marker("500\n");
  {
    // Another program holds the lock for longer than the mode waits.
    auto held = shared_signin::acquire_device_lock(folder, std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    auto done = run({"--orvik-signout"});
    EXPECT_EQ(done.code, 2);
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "shared sign-in: sign-out failed (busy)\n");
  }
  auto done = run({"--orvik-signout"}, {no_store});
  EXPECT_EQ(done.code, 2);
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(done.err, "shared sign-in: sign-out failed (no-vault)\n");

  EXPECT_EQ(marker(), 500);
  EXPECT_EQ(stored_record(), record_text());
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(CommandLineModes, AClosedOutputDropsTheLineAndKeepsTheCode) {
  const std::vector<std::string> args = {"-c", "exec \"$0\" --orvik-signout >&- 2>&-", ORVIK_SHELL_PROGRAM};
  platform::ProcessOptions options;
  options.env = {{"ORVIK_SIGNIN_DIR", folder.string()}, {"DISPLAY", std::nullopt}};
  auto done = platform::run_process("sh", args, options);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->code, 0);
  EXPECT_GT(marker(), 0);
}

TEST_F(CommandLineModes, APipeWithoutAReaderDropsTheLineAndKeepsTheCode) {
  // A sign-in folder that cannot be made fails the sign-out before anything else has run, so the
  // failure line is the first write, and to a pipe whose reader is gone it would raise SIGPIPE.
  fs::create_directories(folder.parent_path());
  std::ofstream(folder.string() + "-file") << "x";
  const std::string fifo = folder.string() + ".fifo";
  const std::vector<std::string> args = {
      "-c", "mkfifo \"$1\" && exec 3<>\"$1\" 4>\"$1\" 3<&- && exec \"$0\" --orvik-signout >&4 2>&4",
      ORVIK_SHELL_PROGRAM, fifo};
  platform::ProcessOptions options;
  options.env = {{"ORVIK_SIGNIN_DIR", folder.string() + "-file/below"}, {"DISPLAY", std::nullopt}};
  auto done = platform::run_process("sh", args, options);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->signal, std::nullopt);
  EXPECT_EQ(done->code, 2);
}

TEST_F(CommandLineModes, AFileSizeLimitDropsTheLineAndKeepsTheCode) {
  // The line is the mode's only write; past a limit of no bytes at all it would end the process
  // with SIGXFSZ had the program not set that aside from its first step.
  fs::create_directories(folder.parent_path());
  const std::string out = folder.string() + ".out";
  const std::vector<std::string> args = {"-c", "ulimit -f 0 && exec \"$0\" --orvik-signin-state >\"$1\"",
                                         ORVIK_SHELL_PROGRAM, out};
  platform::ProcessOptions options;
  options.env = {{"ORVIK_SIGNIN_DIR", folder.string()}, {"DISPLAY", std::nullopt}};
  auto done = platform::run_process("sh", args, options);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->signal, std::nullopt);
  EXPECT_EQ(done->code, 0);
  EXPECT_EQ(fs::file_size(out), 0u);
}

}  // namespace
}  // namespace orvik::signin::testing
