// The sign-out watchers on the headless backend: a check acts once on each newer marker, the
// thread notices a marker another process wrote, the focus handler checks at once, and the
// set-up step gives both the launch start address rather than the hand-off address.
#include "signin/signout_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/testing/headless.h"
#include "main/app_setup.h"
#include "platform/process.h"
#include "shared_signin/net/sso_requests.h"
#include "shared_signin/signed_out_marker.h"
#include "signin/last_signed_out_at.h"
#include "signin/startup_handoff.h"
#include "signin_fixture.h"
#include "support/fake_programs.h"

namespace orvik::signin::testing {
namespace {

namespace fs = std::filesystem;
using framework::testing::HeadlessApp;
using framework::testing::HeadlessWindow;
using orvik::testing::eventually;
using namespace std::chrono_literals;

// Differs from the address main_window() opens, so a logged navigation shows which of the two was
// used.
const std::string start_url = "https://127.0.0.1/app/work/files?x=1";
const std::string wall_line =
    "[orvik-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall";

class SignoutWatcher : public SigninTest {
 protected:
  // Building and placing the window may log operations of their own; clearing the log last lets a
  // test compare it from empty.
  std::shared_ptr<HeadlessWindow> main_window(
      const std::string& url = "https://127.0.0.1/api/sso/session?t=1") {
    framework::WindowSettings settings;
    settings.label = "main";
    settings.page = framework::WindowPage::external(url);
    auto window = std::static_pointer_cast<HeadlessWindow>(*app->build_window(std::move(settings)));
    window->set_url(url);
    window->clear_operations();
    return window;
  }

  // Writes the marker from a process of its own, as another program of the suite would.
  void marker_from_another_process(std::int64_t value) {
    fs::create_directories(folder);
    // The value and the path travel as $1 and $2, with "sh" filling $0, so neither needs quoting
    // inside the script. For 2000 the shell writes "2000" and a line feed.
    const std::vector<std::string> args = {"-c", "printf '%s\\n' \"$1\" > \"$2\"", "sh",
                                           std::to_string(value),
                                           (folder / shared_signin::signed_out_marker_name).string()};
    auto done = platform::run_process("sh", args);
    ASSERT_TRUE(done && done->success());
  }

  static long count(const std::vector<std::string>& items, const std::string& item) {
    return std::ranges::count(items, item);
  }

  std::shared_ptr<HeadlessApp> app = HeadlessApp::create();
};

// The steps build on each other, because the value acted on carries over. From 500, marker 1000 is
// news and raises it to 1000; 1000 again and 999 are then not newer, and neither "12a" nor a
// deleted file counts as news. The final 1001 shows that those steps did not lower or reset the
// value in a way that loses the next sign-out.
TEST_F(SignoutWatcher, ACheckActsOnceOnEachNewerMarker) {
  struct Step {
    std::string name;
    std::optional<std::string> marker;  // none: the file is deleted
    bool news;
  };
  const std::vector<Step> steps = {
      {"no marker", std::nullopt, false},       {"a newer marker", "1000\n", true},
      {"the same marker again", "1000", false}, {"an older marker", "999", false},
      {"an unreadable marker", "12a", false},   {"the marker deleted", std::nullopt, false},
      {"written again, newer", " 1001 ", true},
  };
  LAST_SIGNED_OUT_AT.store(500);
  auto main = main_window();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.marker) {
      write_marker(*step.marker);
    } else {
      fs::remove(folder / shared_signin::signed_out_marker_name);
    }
    main->clear_operations();
    // Made anew for each step, so the lines compared below belong to this step alone.
    StderrCapture err;
    EXPECT_TRUE(check_signed_out_elsewhere(*main, start_url));
    if (step.news) {
      EXPECT_EQ(err.lines(), std::vector<std::string>{wall_line});
      // The order matters: the browsing data goes first, so that the start address loads without
      // the old session's cookies.
      EXPECT_EQ(main->operations(),
                (std::vector<std::string>{"clear_browsing_data", "navigate " + start_url}));
    } else {
      EXPECT_EQ(err.text(), "");
      // Without news the check still asks for the current address, which is how it finds out
      // whether the window is there.
      EXPECT_EQ(main->operations(), std::vector<std::string>{"current_url"});
    }
  }
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 1001);
}

// A missing marker counts as 0, and 0 is greater than -5, so the plain comparison makes it news
// and stores 0. No special case exists for an absent file.
TEST_F(SignoutWatcher, ANegativeValueActedOnMakesAMissingMarkerNews) {
  LAST_SIGNED_OUT_AT.store(-5);
  auto main = main_window();
  StderrCapture err;
  EXPECT_TRUE(check_signed_out_elsewhere(*main, start_url));
  EXPECT_EQ(err.lines(), std::vector<std::string>{wall_line});
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 0);
}

// The answer follows the last operation asked of the window. A failed navigate or current_url
// gives false, while a failed clearing is passed over and the navigation is still tried. With a
// start address that does not parse there is nothing to navigate to, so current_url settles the
// answer instead.
TEST_F(SignoutWatcher, TheAnswerSaysWhetherTheWindowIsStillThere) {
  struct Case {
    std::string name;
    bool news;
    std::string start;
    const char* failing;  // the window operation that fails, if any
    bool answer;
    std::vector<std::string> operations;
  };
  const std::vector<Case> cases = {
      {"navigation not delivered",
       true,
       start_url,
       "navigate",
       false,
       {"clear_browsing_data", "navigate " + start_url}},
      {"clearing failed, navigation still asked",
       true,
       start_url,
       "clear_browsing_data",
       true,
       {"clear_browsing_data", "navigate " + start_url}},
      {"a start address that does not parse",
       true,
       "no url",
       nullptr,
       true,
       {"clear_browsing_data", "current_url"}},
      {"no news, window gone", false, start_url, "current_url", false, {"current_url"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case keeps an operation set to fail on one window from affecting the
    // next.
    app = HeadlessApp::create();
    auto main = main_window();
    if (c.failing) main->fail_operation(c.failing, "window main is closed");
    LAST_SIGNED_OUT_AT.store(0);
    // Measured against the stored 0, marker 7 is newer and marker 0 is not, since an equal value
    // is no news.
    write_marker(c.news ? "7" : "0");
    StderrCapture err;
    EXPECT_EQ(check_signed_out_elsewhere(*main, c.start), c.answer);
    EXPECT_EQ(main->operations(), c.operations);
    // The line is written for each sign-out noticed, even when the window operation after it
    // fails.
    EXPECT_EQ(err.lines().size(), c.news ? 1u : 0u);
  }
}

TEST_F(SignoutWatcher, TheThreadNoticesAnotherProgramsSignOutAndTheFocusHandlerAtOnce) {
  StderrCapture err;
  auto main = main_window();
  // Equal to the marker written next, so attaching alone brings no news and the first navigation
  // has to come from the 2000 below.
  LAST_SIGNED_OUT_AT.store(1000);
  write_marker("1000\n");
  attach_signout_watchers(main, start_url);
  // Holds only because the thread waits before its first check; a check made at once would add
  // current_url.
  EXPECT_EQ(main->operations(), std::vector<std::string>{"on_focus_changed"});

  marker_from_another_process(2000);
  // One check every 1.5 s: the second chance leaves a busy machine slack.
  ASSERT_TRUE(eventually([&] { return count(main->operations(), "navigate " + start_url) == 1; }, 3200ms));
  EXPECT_EQ(count(err.lines(), wall_line), 1);

  // Losing the focus asks nothing; gaining it checks at once, before the thread's next turn.
  main->clear_operations();
  main->simulate_focus(false);
  EXPECT_EQ(count(main->operations(), "current_url"), 0);
  marker_from_another_process(3000);
  main->simulate_focus(true);
  EXPECT_EQ(count(main->operations(), "navigate " + start_url), 1);
  EXPECT_EQ(count(main->operations(), "clear_browsing_data"), 1);

  // Let the thread check again: the marker it meets is no news any more.
  std::this_thread::sleep_for(1700ms);
  // The 1.7 s pause is longer than the 1.5 s between checks, so the thread has met marker 3000 at
  // least once. The focus check had already raised the shared value to 3000, which keeps the
  // thread from navigating a second time.
  EXPECT_EQ(count(main->operations(), "navigate " + start_url), 1);
  EXPECT_EQ(count(err.lines(), wall_line), 2) << "one line per sign-out";
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 3000);

  // Once the window is gone the thread's next check ends it.
  main->close();
  std::this_thread::sleep_for(1700ms);
  // The check that discovers the closed window may itself log current_url, so the log is cleared
  // only after that check has had its turn. The second pause then covers another full interval.
  main->clear_operations();
  std::this_thread::sleep_for(1700ms);
  EXPECT_EQ(count(main->operations(), "current_url"), 0) << "the thread asks no more";
}

// Comparing the marker with LAST_SIGNED_OUT_AT and raising the value must be one atomic step. If
// they were separate, two checks could both see 42 > 0 and each clear the window and write the
// line.
TEST_F(SignoutWatcher, ChecksRacingForOneMarkerActOnItOnce) {
  LAST_SIGNED_OUT_AT.store(0);
  write_marker("42");
  auto main = main_window();
  StderrCapture err;
  std::vector<std::thread> checks;
  for (int i = 0; i < 8; ++i)
    checks.emplace_back([&] { (void)check_signed_out_elsewhere(*main, start_url); });
  // Joined before anything is compared, as the checks use the window and the captured standard
  // error; destroying a thread that is still joinable would also end the program.
  for (auto& check : checks) check.join();
  EXPECT_EQ(count(err.lines(), wall_line), 1);
  EXPECT_EQ(count(main->operations(), "navigate " + start_url), 1);
}

TEST_F(SignoutWatcher, SharingOffAttachesNothing) {
  env.set("ORVIK_SHARED_SIGNIN", "0");
  auto main = main_window();
  attach_signout_watchers(main, start_url);
  write_marker("5");
  std::this_thread::sleep_for(1700ms);
  // Marker 5 is newer than the 0 from SetUp, so a running thread would have acted within the
  // pause. An empty log also rules out a registered focus handler.
  EXPECT_TRUE(main->operations().empty());
}

TEST_F(SignoutWatcher, SetUpHandsOffThenWatchesWithTheStartAddress) {
  using orvik::testing::reply;
  store_record(record_text());
  service().script(shared_signin::refresh_path,
                   {reply(200, R"({"token":"a","refreshToken":")" + rotated_refresh_token + "\"}")});
  service().script(shared_signin::ticket_path, {reply(200, R"({"ticket":"ticket-0123456789abcdef"})")});
  // Present before set-up, so the hand-off takes 300 as already dealt with, and only the later 400
  // is news to the watchers.
  write_marker("300");
  const std::string deep_link = service().origin() + "/app/work/files?x=1";

  shell::ShellSettings settings;
  settings.panel_url = service().origin() + "/app/work";
  shell::SetupHooks hooks;
  // The gate is accepted and dropped, as this test has no use for the splash.
  hooks.start_gate = [](shell::SplashGate) {};
  // Wrapped to bind the test's options, which send the hand-off to the local service.
  hooks.signin_handoff = [](const std::string& url) { return startup_signin_handoff(url, options()); };
  hooks.attach_signout_watchers = attach_signout_watchers;
  StderrCapture err;
  ASSERT_TRUE(shell::app_setup(app, {"Quorvel", deep_link}, settings, hooks));
  auto main = app->window("main");
  ASSERT_TRUE(main);
  const std::string handoff = service().origin() + "/api/sso/session?ticket=ticket-0123456789abcdef&next=" +
                              "%2Fapp%2Fwork%2Ffiles%3Fx%3D1";
  EXPECT_EQ(main->settings().page.target, handoff);
  // The page script gets the deep link too: the hand-off address is only a stop on the way and
  // carries a ticket.
  EXPECT_TRUE(main->settings().init_script.starts_with("window.__OV_PANEL_URL=\"" + deep_link + "\";\n"));
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 300);
  EXPECT_EQ(count(main->operations(), "on_focus_changed"), 1);

  // Puts the window on the hand-off address, so a watcher that took its target from the window
  // would navigate there and fail the check below.
  main->set_url(handoff);
  marker_from_another_process(400);
  main->simulate_focus(true);
  EXPECT_EQ(count(main->operations(), "navigate " + deep_link), 1)
      << "back to the deep link, not the hand-off";
  main->close();
  std::this_thread::sleep_for(1700ms);  // the thread's next check ends it
}

}  // namespace
}  // namespace orvik::signin::testing
