/*
 * Sends the window commands by name through a ShellApp, JSON body in and Result<Json> out, and
 * checks both the answer and what happened to the window. The windows record the operations called
 * on them, so most cases compare that list, in order, after clearing what set-up left there. The
 * cases for opening windows look at the settings the window was built with instead. One case
 * starts a real second process and reads back what it wrote on this process's redirected output
 * streams.
 */
#include "main/window_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "shell_app.h"
#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

using testing::ShellApp;
using Ops = std::vector<std::string>;

struct CtlCase {
  Json body;
  Ops operations;
  // A row that leaves this out expects success with a JSON null. The refused rows pair their error
  // with an empty operation list, so a refusal must not touch the window.
  Result<Json> answer = Json(nullptr);
};

TEST(WindowCtl, OpTable) {
  // Sizes clamp to 320..7680 by 240..4320, and a missing or null side becomes 1280 or 800: width 0
  // with height 10000 gives 320x4320, while 1000.5 is in range and keeps its fraction. The op must
  // match exactly, so "Size" and "size " are unknown. The types of the arguments count even where
  // the op has no use for them: "close" accepts width 5 but fails on width "wide".
  const CtlCase cases[] = {
      {{{"op", "size"}}, {"set_fullscreen false", "unmaximize", "set_size 1280x800", "center"}},
      {{{"op", "size"}, {"width", 100}},
       {"set_fullscreen false", "unmaximize", "set_size 320x800", "center"}},
      {{{"op", "size"}, {"width", 0}, {"height", 10000}},
       {"set_fullscreen false", "unmaximize", "set_size 320x4320", "center"}},
      {{{"op", "size"}, {"width", 9000.5}, {"height", 100}},
       {"set_fullscreen false", "unmaximize", "set_size 7680x240", "center"}},
      {{{"op", "size"}, {"width", 1000.5}, {"height", nullptr}},
       {"set_fullscreen false", "unmaximize", "set_size 1000.5x800", "center"}},
      {{{"op", "close"}, {"width", 5}}, {"close"}},
      {{{"op", "front"}}, {"show", "focus"}},
      {{{"op", "ontop"}}, {"set_always_on_top true"}},
      {{{"op", "notontop"}}, {"set_always_on_top false"}},
      {{{"op", "framed"}}, {"set_decorations true"}},
      {{{"op", "frameless"}}, {"set_decorations false"}},
      {{{"op", "maximize"}}, {"maximize"}},
      {{{"op", "minimize"}}, {"minimize"}},
      {{{"op", "fullscreen"}}, {"set_fullscreen true"}},
      {{{"op", "Size"}}, {}, fail("orvik_window_ctl: unknown op")},
      {{{"op", ""}}, {}, fail("orvik_window_ctl: unknown op")},
      {{{"op", "size "}}, {}, fail("orvik_window_ctl: unknown op")},
      {{{"op", 5}},
       {},
       fail(
           "invalid args `op` for command `orvik_window_ctl`: invalid type: integer `5`, expected a string")},
      {{{"op", "close"}, {"width", "wide"}},
       {},
       fail("invalid args `width` for command `orvik_window_ctl`: invalid type: string \"wide\", expected "
            "f64")},
  };
  for (const auto& c : cases) {
    // A new shell for each row keeps one row's window state and operations out of the next.
    ShellApp shell;
    auto window = shell.add_window("main", testing::work_panel);
    // Drops whatever adding the window recorded, so the comparison below covers the command alone.
    window->clear_operations();
    EXPECT_EQ(shell.invoke("orvik_window_ctl", c.body), c.answer) << c.body;
    EXPECT_EQ(window->operations(), c.operations) << c.body;
  }
}

TEST(WindowCtl, OnlyUnmarkedStepsEndTheCommand) {
  // Whether a failure matters depends on the step within its command, not on the operation. A
  // failing set_fullscreen is passed over inside "size", where it only prepares the window, but is
  // the answer of "fullscreen", where it is the whole job. Likewise "front" survives a failing
  // show and reports a failing focus.
  const struct {
    const char* op;
    const char* failing;
    Ops operations;
    Result<Json> answer;
  } cases[] = {
      {"size",
       "set_fullscreen",
       {"set_fullscreen false", "unmaximize", "set_size 1280x800", "center"},
       Json(nullptr)},
      {"size",
       "unmaximize",
       {"set_fullscreen false", "unmaximize", "set_size 1280x800", "center"},
       Json(nullptr)},
      {"size",
       "center",
       {"set_fullscreen false", "unmaximize", "set_size 1280x800", "center"},
       Json(nullptr)},
      {"size", "set_size", {"set_fullscreen false", "unmaximize", "set_size 1280x800"}, fail("boom")},
      {"front", "show", {"show", "focus"}, Json(nullptr)},
      {"front", "focus", {"show", "focus"}, fail("boom")},
      {"close", "close", {"close"}, fail("boom")},
      {"fullscreen", "set_fullscreen", {"set_fullscreen true"}, fail("boom")},
  };
  for (const auto& c : cases) {
    ShellApp shell;
    auto window = shell.add_window("main", testing::work_panel);
    window->clear_operations();
    // The failing operation is still recorded, so the list shows how far the command got: when
    // set_size fails it ends with "set_size 1280x800" and center is not reached.
    window->fail_operation(c.failing, "boom");
    EXPECT_EQ(shell.invoke("orvik_window_ctl", {{"op", c.op}}), c.answer) << c.op << " " << c.failing;
    EXPECT_EQ(window->operations(), c.operations) << c.op << " " << c.failing;
  }
}

TEST(WindowCtl, SizeOnAFullscreenMaximizedWindowRestoresIt) {
  ShellApp shell;
  auto window = shell.add_window("main", testing::work_panel);
  // Both states are switched on first so that the command has something to undo. The checks below
  // read the resulting state rather than the operation list, and 800x600 lies within the bounds,
  // so no clamping hides a wrong size.
  ASSERT_TRUE(window->set_fullscreen(true));
  ASSERT_TRUE(window->maximize());
  EXPECT_EQ(shell.invoke("orvik_window_ctl", {{"op", "size"}, {"width", 800}, {"height", 600}}),
            Json(nullptr));
  auto state = window->state();
  EXPECT_FALSE(state.fullscreen);
  EXPECT_FALSE(state.maximized);
  EXPECT_EQ(state.size.width, 800);
  EXPECT_EQ(state.size.height, 600);
}

TEST(WindowLabel, Cleaning) {
  // ASCII letters, digits, "-" and "_" stay and other characters go, letters of other scripts
  // included. Dropping comes before the cut to 48: 47 a's, "!!" and "bcd" shrink to 50 characters
  // and are then cut to 47 a's and "b", whereas cutting first would lose the "b". When nothing is
  // left the label is "orvik-game".
  const struct {
    std::string requested;
    std::string label;
  } cases[] = {
      {"two words!", "twowords"},
      {"", "orvik-game"},
      {"!!! ...", "orvik-game"},
      {std::string(60, 'a'), std::string(48, 'a')},
      {std::string(47, 'a') + "!!" + "bcd", std::string(47, 'a') + "b"},
      {"orvik-battle_1", "orvik-battle_1"},
      {"کوروِل-x", "-x"},
      {"main", "main"},
      {"a/b\\c.d", "abcd"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_window_label(c.requested), c.label) << c.requested;
}

// Each test gets a new fixture and so a shell of its own, but windows opened within one test stay
// there. No window is added up front; a test that needs "main" adds it.
class OpenWindow : public ::testing::Test {
 protected:
  Result<Json> open(Json body) { return shell.invoke("orvik_open_window", std::move(body)); }
  ShellApp shell;
};

TEST_F(OpenWindow, BuildsAWindowWithOnlyItsOwnSettings) {
  // The host is compared without regard to case, and the explicit port does not make it foreign.
  ASSERT_EQ(open({{"url", "https://PANEL.orvik.example:8443/battle?x=1"}, {"label", "orvik-battle-7"}}),
            Json(nullptr));
  auto window = shell.app->window("orvik-battle-7");
  ASSERT_TRUE(window);
  const auto& s = window->settings();
  EXPECT_EQ(s.page.kind, framework::WindowPage::Kind::external);
  // The address is stored normalised: the host is lowered, while port, path and query stay.
  EXPECT_EQ(s.page.target, "https://panel.orvik.example:8443/battle?x=1");
  EXPECT_EQ(s.title, "اورویک");
  EXPECT_EQ(s.inner_size.width, 1280);
  EXPECT_EQ(s.inner_size.height, 800);
  EXPECT_FALSE(s.centered);
  EXPECT_FALSE(s.min_inner_size);
  EXPECT_TRUE(s.focused);
  // The script carries the panel's own address, not the one opened here, which is why it has no
  // :8443. The assignment stands ahead of the bridge text.
  EXPECT_EQ(s.init_script,
            "window.__OV_PANEL_URL=\"https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12\";\n/"
            "*bridge*/");
  EXPECT_EQ(window->operations(), (Ops{"focus"}));
}

TEST_F(OpenWindow, SizesClampToTheirOwnBoundsAndTitlesAreKept) {
  // The lower bounds here are 480x360, above the 320x240 of orvik_window_ctl; the upper ones are
  // the same. So 100x100 becomes 480x360, and a height of 500.5 is kept. An empty title is a title
  // and stays empty, while a null one gives the default.
  const struct {
    Json body;
    double width, height;
    std::string title;
  } cases[] = {
      {{{"width", 100}, {"height", 100}, {"title", ""}}, 480, 360, ""},
      {{{"width", 99999}, {"height", 99999}, {"title", "T<&>"}}, 7680, 4320, "T<&>"},
      {{{"width", nullptr}, {"height", 500.5}, {"title", nullptr}}, 1280, 500.5, "اورویک"},
  };
  int n = 0;
  // Taken by value because the loop adds the address and label to the body, and the table is
  // const.
  for (auto c : cases) {
    // The rows share one shell, and a label already in use would only bring its window forward. A
    // label per row, w0 to w2, makes each row build a window.
    const std::string label = "w" + std::to_string(n++);
    c.body["url"] = testing::work_panel;
    c.body["label"] = label;
    ASSERT_EQ(open(c.body), Json(nullptr)) << c.body;
    const auto& s = shell.app->window(label)->settings();
    EXPECT_EQ(s.inner_size.width, c.width) << c.body;
    EXPECT_EQ(s.inner_size.height, c.height) << c.body;
    EXPECT_EQ(s.title, c.title) << c.body;
  }
}

TEST_F(OpenWindow, AnExistingLabelIsOnlyBroughtForward) {
  auto main = shell.add_window("main", testing::work_panel);
  main->clear_operations();
  // For a label in use the address and title are ignored: the window is shown and focused, and the
  // answer is still a success.
  EXPECT_EQ(open({{"url", "https://panel.orvik.example/elsewhere"}, {"label", "main"}, {"title", "New"}}),
            Json(nullptr));
  EXPECT_EQ(main->operations(), (Ops{"show", "focus"}));

  // Without a label the window goes under "orvik-game", so the second call below finds this one.
  ASSERT_EQ(open({{"url", "https://panel.orvik.example/first"}}), Json(nullptr));
  auto game = shell.app->window("orvik-game");
  game->clear_operations();
  // A failing show neither stops the focus nor reaches the answer.
  game->fail_operation("show", "cannot");
  EXPECT_EQ(open({{"url", "https://panel.orvik.example/second"}, {"title", "Other"}}), Json(nullptr));
  EXPECT_EQ(game->operations(), (Ops{"show", "focus"}));
  EXPECT_EQ(game->settings().page.target, "https://panel.orvik.example/first");
  EXPECT_EQ(game->settings().title, "اورویک");
}

TEST_F(OpenWindow, AddressChecksInOrder) {
  // Text that does not parse as a full address is "bad address"; what parses must also be https on
  // exactly the panel's host. Hence plain http on the right host, a subdomain and a data address,
  // which has no host, all get the "foreign host" answer.
  const struct {
    Json body;
    const char* error;
  } cases[] = {
      {{{"url", "/relative"}}, "orvik_open_window: bad address"},
      {{{"url", "x"}}, "orvik_open_window: bad address"},
      {{{"url", "http://panel.orvik.example/x"}}, "orvik_open_window: foreign host refused"},
      {{{"url", "https://other.example/x"}}, "orvik_open_window: foreign host refused"},
      {{{"url", "https://sub.panel.orvik.example/x"}}, "orvik_open_window: foreign host refused"},
      {{{"url", "data:text/html,x"}}, "orvik_open_window: foreign host refused"},
      {{{"url", 3}},
       "invalid args `url` for command `orvik_open_window`: invalid type: integer `3`, expected a string"},
      {{{"url", "https://panel.orvik.example/x"}, {"label", 7}},
       "invalid args `label` for command `orvik_open_window`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(open(c.body), Result<Json>(fail(c.error))) << c.body;
  // No row gives a usable label, so a window opened in spite of a refusal would be found under the
  // default one.
  EXPECT_FALSE(shell.app->window("orvik-game"));

  // "x" would be a bad address, so this answer shows that the missing panel address is noticed
  // first.
  ShellApp no_panel(testing::test_settings("not a panel"));
  EXPECT_EQ(no_panel.invoke("orvik_open_window", {{"url", "x"}}),
            Result<Json>(fail("orvik_open_window: no panel address")));
}

TEST_F(OpenWindow, ABuildFailureIsTheFrameworksText) {
  shell.app->fail_builds("cannot build");
  // The framework's message comes back as it is, without the command's name in front.
  EXPECT_EQ(open({{"url", testing::work_panel}}), Result<Json>(fail("cannot build")));
}

// This process's standard output and error sent to files while it lives, so that what a child
// started meanwhile writes on the inherited streams can be read back.
class CapturedStreams {
 public:
  explicit CapturedStreams(const std::filesystem::path& folder) : out_(folder / "out"), err_(folder / "err") {
    // Text still in stdio's buffers belongs to the real streams; left there, it would be written
    // to the files after the switch.
    std::fflush(nullptr);
    redirect(1, out_, saved_out_);
    redirect(2, err_, saved_err_);
  }
  ~CapturedStreams() {
    // The same in reverse: what was buffered during the capture must reach the files before the
    // descriptors point back.
    std::fflush(nullptr);
    dup2(saved_out_, 1);
    dup2(saved_err_, 2);
    close(saved_out_);
    close(saved_err_);
  }
  std::string out() const { return orvik::testing::read_file(out_); }
  std::string err() const { return orvik::testing::read_file(err_); }

 private:
  static void redirect(int stream, const std::filesystem::path& file, int& saved) {
    saved = dup(stream);
    // O_TRUNC clears what an earlier capture left. The close-on-exec flag applies to this
    // descriptor only; dup2 does not copy it, so a child still inherits the file as stream 1 or 2.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, stream);
    close(fd);
  }
  std::filesystem::path out_, err_;
  int saved_out_ = -1, saved_err_ = -1;
};

// The test program doubles as the "second instance": started with one https argument it writes
// its arguments to the file named by ORVIK_TEST_INSTANCE_LOG, one line on each output stream,
// and exits (see instance_main.cc).
TEST(OpenAppWindow, StartsASecondInstanceOnTheNormalisedAddressWithOurStreams) {
  const auto folder = std::filesystem::temp_directory_path();
  const auto log = folder / "instance.log";
  // Set before the command runs, so that the second instance inherits it.
  setenv("ORVIK_TEST_INSTANCE_LOG", log.c_str(), 1);
  ShellApp shell;
  std::string seen, out, err;
  {
    // The scope ends before the text comparisons, so their failure messages go to the real output
    // and not into the captured files.
    CapturedStreams streams(folder);
    EXPECT_EQ(shell.invoke("orvik_open_app_window", {{"url", "https://PANEL.orvik.example:8443/App?q=1"}}),
              Json(nullptr));
    // The command's answer is not taken as proof that the child has run, so the log is polled for
    // up to ten seconds. The assignment keeps the text that ended the wait.
    orvik::testing::eventually([&] { return !(seen = orvik::testing::read_file(log)).empty(); },
                               std::chrono::seconds(10));
    out = streams.out();
    err = streams.err();
  }
  // Only the host is lowered; the capital in "/App" must survive.
  EXPECT_EQ(seen, "https://panel.orvik.example:8443/App?q=1\n");
  EXPECT_EQ(out, "instance out https://panel.orvik.example:8443/App?q=1\n");
  EXPECT_EQ(err, "instance err https://panel.orvik.example:8443/App?q=1\n");
}

TEST(OpenAppWindow, RefusalsCarryNoPrefix) {
  ShellApp shell;
  // The reasons are those of orvik_open_window, but without the command's name in front.
  const struct {
    const char* url;
    const char* error;
  } cases[] = {{"x", "bad address"},
               {"https://other.example/", "foreign host refused"},
               {"http://panel.orvik.example/", "foreign host refused"}};
  for (const auto& c : cases)
    EXPECT_EQ(shell.invoke("orvik_open_app_window", {{"url", c.url}}), Result<Json>(fail(c.error))) << c.url;
  ShellApp no_panel(testing::test_settings(""));
  // The missing panel address does carry the command's name, and again it is reported ahead of the
  // bad address.
  EXPECT_EQ(no_panel.invoke("orvik_open_app_window", {{"url", "x"}}),
            Result<Json>(fail("orvik_open_app_window: no panel address")));
}

}  // namespace
}  // namespace orvik::shell
