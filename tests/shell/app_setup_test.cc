#include "main/app_setup.h"

#include <gtest/gtest.h>

#include "framework/testing/headless.h"
#include "security_suite/security_suite_state.h"
#include "sendal/download_slot.h"
#include "shell_app.h"
#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

using framework::WindowPage;
using framework::testing::HeadlessApp;
using framework::testing::HeadlessWindow;
using orvik::testing::FakeBin;

class AppSetup : public ::testing::Test {
 protected:
  Status run(const std::string& start_url, const std::string& app_name = "Quorvel",
             const std::string& panel_url = testing::work_panel) {
    hooks.start_gate = [this](SplashGate gate) { gates.push_back(std::move(gate)); };
    return app_setup(app, {app_name, start_url}, testing::test_settings(panel_url), hooks);
  }
  std::shared_ptr<HeadlessWindow> window(const char* label) { return app->window(label); }

  FakeBin fakes{FakeBin::PathUse::only};  // no `reg` on PATH: the boot language is empty
  std::shared_ptr<HeadlessApp> app = HeadlessApp::create();
  SetupHooks hooks;
  std::vector<SplashGate> gates;
};

TEST_F(AppSetup, BuildsBothWindowsWithEverySetting) {
  ASSERT_TRUE(run(testing::work_panel, "کوروِل"));
  auto splash = window("splash");
  ASSERT_TRUE(splash);
  const auto& s = splash->settings();
  EXPECT_EQ(s.page.kind, WindowPage::Kind::asset);
  EXPECT_EQ(s.page.target, "splash.html");
  EXPECT_EQ(s.title, "کوروِل");
  EXPECT_EQ(s.inner_size.width, 640);
  EXPECT_EQ(s.inner_size.height, 400);
  EXPECT_FALSE(s.min_inner_size);
  EXPECT_FALSE(s.resizable);
  EXPECT_FALSE(s.decorations);
  EXPECT_TRUE(s.always_on_top);
  EXPECT_TRUE(s.skip_taskbar);
  EXPECT_TRUE(s.centered);
  EXPECT_FALSE(s.maximized);
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.focused);
  ASSERT_TRUE(s.background);
  EXPECT_EQ((std::array{s.background->r, s.background->g, s.background->b, s.background->a}),
            (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_TRUE(s.file_drop);
  EXPECT_EQ(s.init_script, "window.__OV_LANG=\"\";");

  auto main = window("main");
  ASSERT_TRUE(main);
  const auto& m = main->settings();
  EXPECT_EQ(m.page.kind, WindowPage::Kind::external);
  EXPECT_EQ(m.page.target, testing::work_panel);
  EXPECT_EQ(m.title, "کوروِل");
  EXPECT_EQ(m.inner_size.width, 1280);
  EXPECT_EQ(m.inner_size.height, 800);
  ASSERT_TRUE(m.min_inner_size);
  EXPECT_EQ(m.min_inner_size->width, 480);
  EXPECT_EQ(m.min_inner_size->height, 360);
  EXPECT_TRUE(m.resizable);
  EXPECT_TRUE(m.decorations);
  EXPECT_FALSE(m.always_on_top);
  EXPECT_FALSE(m.skip_taskbar);
  EXPECT_FALSE(m.centered);
  EXPECT_TRUE(m.maximized);
  EXPECT_FALSE(m.visible);
  EXPECT_TRUE(m.focused);
  EXPECT_FALSE(m.background);
  EXPECT_FALSE(m.file_drop);
  EXPECT_EQ(m.init_script, "window.__OV_PANEL_URL=\"" + testing::work_panel +
                               "\";\nwindow.__OV_BOOT_LANG=\"\";\nwindow.__OV_SHELL_GATE=false;\n/*bridge*/");

  EXPECT_EQ(main->operations(), (std::vector<std::string>{"on_load_failed"}));
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(gates[0].main_window, std::static_pointer_cast<framework::Window>(main));
}

TEST_F(AppSetup, RegistersBothDownloadSlotsEmpty) {
  ASSERT_TRUE(run(testing::work_panel));
  ASSERT_TRUE(app->states().get<sendal::UpdateSlot>());
  ASSERT_TRUE(app->states().get<sendal::CatalogueSlot>());
  auto update = app->states().get<sendal::UpdateSlot>()->lock();
  EXPECT_FALSE(update->path);
  EXPECT_EQ(update->written, 0u);
}

TEST_F(AppSetup, RegistersTheSecuritySuiteStateOnlyInItsEdition) {
  ASSERT_TRUE(run(testing::work_panel));
  EXPECT_FALSE(app->states().get<security_suite::SecuritySuiteState>());

  const std::string security_panel = "https://panel.orvik.example/app/security-suite?standalone=1";
  auto other = HeadlessApp::create();
  app = other;
  ASSERT_TRUE(run(security_panel, "Quorvel", security_panel));
  auto state = app->states().get<security_suite::SecuritySuiteState>();
  ASSERT_TRUE(state);
  auto locked = state->lock();
  EXPECT_TRUE(locked->shield.empty() && locked->rt_dirs.empty() && locked->quarantine.empty());
  EXPECT_FALSE(locked->rt_on);
}

TEST_F(AppSetup, TheBootLanguageReachesBothScripts) {
  fakes.add("reg", "echo '    Installer Language    REG_SZ    1025'");
  ASSERT_TRUE(run(testing::work_panel));
  EXPECT_EQ(window("splash")->settings().init_script, "window.__OV_LANG=\"ar\";");
  EXPECT_NE(window("main")->settings().init_script.find("window.__OV_BOOT_LANG=\"ar\";\n"),
            std::string::npos);
}

TEST_F(AppSetup, StartAddressDecidesThePageAndTheOfflinePage) {
  const struct {
    std::string start_url;
    WindowPage::Kind kind;
    std::string target;
    bool offline_page;
  } cases[] = {
      {"https://panel.orvik.example/deep?x=1", WindowPage::Kind::external,
       "https://panel.orvik.example/deep?x=1", true},
      {"HTTPS://PANEL.ORVIK.EXAMPLE/Deep", WindowPage::Kind::external, "https://panel.orvik.example/Deep",
       true},
      {"Http://panel.orvik.example/", WindowPage::Kind::external, "http://panel.orvik.example/", true},
      {"htt", WindowPage::Kind::asset, "index.html", false},
      {"about:blank", WindowPage::Kind::asset, "index.html", false},
      {"", WindowPage::Kind::asset, "index.html", false},
  };
  for (const auto& c : cases) {
    app = HeadlessApp::create();
    ASSERT_TRUE(run(c.start_url)) << c.start_url;
    auto main = window("main");
    EXPECT_EQ(main->settings().page.kind, c.kind) << c.start_url;
    EXPECT_EQ(main->settings().page.target, c.target) << c.start_url;
    EXPECT_EQ(main->operations().size(), c.offline_page ? 1u : 0u) << c.start_url;
    // The script carries the start address as written.
    EXPECT_TRUE(main->settings().init_script.starts_with("window.__OV_PANEL_URL=\"" + c.start_url + "\";\n"));
  }
}

TEST_F(AppSetup, TheOfflinePageRetriesTheStartAddress) {
  ASSERT_TRUE(run("https://panel.orvik.example/deep?a=1&b=2"));
  auto main = window("main");
  main->simulate_load_failure({"https://panel.orvik.example/deep", "g-io-error-quark", 39, false});
  const auto html = main->state().html;
  EXPECT_NE(html.find("var U=\"https://panel.orvik.example/deep?a=1&b=2\";"), std::string::npos) << html;
  EXPECT_NE(html.find("<title>Quorvel</title>"), std::string::npos);
}

// The hand-off chooses only the first address: the page's start address, the offline page's retry
// and the watchers keep start_url.
TEST_F(AppSetup, TheHandOffAddressIsOnlyTheFirstLoad) {
  const std::string start_url = "https://panel.orvik.example/app/work/files?x=1";
  const std::string session = "https://panel.orvik.example/api/sso/session?ticket=t&next=%2Fapp";
  std::vector<std::string> handed_off, watched;
  hooks.signin_handoff = [&](const std::string& url) {
    handed_off.push_back(url);
    return session;
  };
  hooks.attach_signout_watchers = [&](const framework::WindowHandle& main, const std::string& url) {
    EXPECT_EQ(main, std::static_pointer_cast<framework::Window>(window("main")));
    watched.push_back(url);
  };
  ASSERT_TRUE(run(start_url));
  EXPECT_EQ(handed_off, std::vector<std::string>{start_url});
  EXPECT_EQ(watched, std::vector<std::string>{start_url});

  auto main = window("main");
  EXPECT_EQ(main->settings().page.target, session);
  EXPECT_TRUE(main->settings().init_script.starts_with("window.__OV_PANEL_URL=\"" + start_url + "\";\n"));
  main->simulate_load_failure({session, "g-io-error-quark", 39, false});
  EXPECT_NE(main->state().html.find("var U=\"" + start_url + "\";"), std::string::npos);
  EXPECT_EQ(main->state().html.find("ticket"), std::string::npos);

  // The splash window keeps the web view's own error page.
  auto splash = window("splash");
  splash->simulate_load_failure({"orvik://localhost/splash.html", "g-io-error-quark", 1, false});
  EXPECT_TRUE(splash->state().html.empty());
}

TEST_F(AppSetup, NoSplashWindowStillBuildsTheMainWindowAndStartsTheGate) {
  framework::WindowSettings taken;
  taken.label = "splash";
  ASSERT_TRUE(app->build_window(taken));  // the splash build is refused: the label is in use
  ASSERT_TRUE(run(testing::work_panel));
  EXPECT_TRUE(window("main"));
  EXPECT_EQ(gates.size(), 1u);
}

TEST_F(AppSetup, AMainWindowThatCannotBeBuiltIsTheError) {
  app->fail_builds("no display");
  EXPECT_EQ(run(testing::work_panel), Status(fail("no display")));
  EXPECT_TRUE(gates.empty());
}

TEST_F(AppSetup, OfflinePageRegistrationThatCannotBeHandedOverIsIgnored) {
  app->stop_loop();
  ASSERT_TRUE(run(testing::work_panel));
  EXPECT_TRUE(window("main")->operations().empty());
  EXPECT_EQ(gates.size(), 1u);
}

}  // namespace
}  // namespace orvik::shell
