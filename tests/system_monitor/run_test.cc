/*
 * Sends texts to the sysmon_run command of a headless app and checks which program was started
 * with which words. Recording programs named xdg-open and prog note their calls in files, so a
 * test learns the route by waiting for a note. Those notes outlive a single run, so a test with
 * several runs has to clear them in between.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "monitor_app.h"
#include "support/fake_programs.h"

namespace orvik::system_monitor {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using orvik::testing::Call;
using orvik::testing::FakeBin;

class Run : public ::testing::Test {
 protected:
  std::string run(const std::string& cmd) { return text_of(app->invoke("sysmon_run", {{"cmd", cmd}})); }
  // The one call the started program noted.
  std::vector<Call> one_call() { return bin.wait_for_calls(1); }

  FakeBin bin;
  orvik::testing::FakeProgram xdg_open = bin.record("xdg-open");
  orvik::testing::FakeProgram program = bin.record("prog");
  std::shared_ptr<framework::testing::HeadlessApp> app = monitor_app(monitor_panel);
};

TEST_F(Run, EachTextTakesItsRoute) {
  const fs::path folder = orvik::testing::fresh_test_folder("sysmon-run-");
  const auto here = fs::current_path();
  fs::current_path(folder);
  orvik::testing::FakeProgram local(folder / "local");  // in the current folder, not on PATH
  orvik::testing::write_file(folder / "notes.txt", "");
  const struct {
    std::string cmd;
    Call call;
  } routes[] = {
      {"  prog \n", {"prog"}},
      {"prog with words", {"xdg-open", "prog with words"}},
      {"./local", {"local"}},
      {"local", {"xdg-open", "local"}},
      {(folder / "notes.txt").string(), {"xdg-open", (folder / "notes.txt").string()}},
      {"notes.txt", {"xdg-open", "notes.txt"}},
      {"https://127.0.0.1/page", {"xdg-open", "https://127.0.0.1/page"}},
      {"-x", {"xdg-open", "./-x"}},
      {"$HOME/x", {"xdg-open", "$HOME/x"}},
      {"~/x", {"xdg-open", "~/x"}},
      {"touch " + (folder / "made").string() + "; prog",
       {"xdg-open", "touch " + (folder / "made").string() + "; prog"}},
  };
  for (const auto& route : routes) {
    EXPECT_EQ(run(route.cmd), "null") << route.cmd;
    const auto calls = bin.wait_for_calls(1);
    const auto local_calls = local.calls();
    // A program started from the current folder notes its call in that folder's own .notes, so it
    // has to be asked through `local`, not through `bin`.
    if (route.call == Call{"local"}) {
      EXPECT_TRUE(local.called()) << route.cmd;
    } else {
      ASSERT_EQ(calls.size(), 1u) << route.cmd;
      EXPECT_EQ(calls[0], route.call) << route.cmd;
    }
    // A note left here would satisfy the next round's wait at once and make its call count 2.
    fs::remove(bin.dir() / ".notes" / "calls");
    fs::remove(folder / ".notes" / "calls");
  }
  // Had a shell read the "touch ...; prog" text, this file would exist.
  EXPECT_FALSE(fs::exists(folder / "made"));
  fs::current_path(here);
}

TEST_F(Run, BlankAndNulAndNoXdgOpen) {
  EXPECT_EQ(run(" \t\n"), "error: empty");
  // The explicit length 6 keeps the NUL and the "x"; a plain literal would end at "prog", which
  // does start.
  EXPECT_EQ(run(std::string("prog\0x", 6)), "error: Invalid argument (os error 22)");
  bin.only();
  bin.remove("xdg-open");
  // Error 2 needs every xdg-open out of reach, an installed one included.
  EXPECT_EQ(run("document.txt"), "error: No such file or directory (os error 2)");
  EXPECT_TRUE(bin.calls().empty());
}

}  // namespace
}  // namespace orvik::system_monitor
