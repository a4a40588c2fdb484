// The sign-in with no secret service at all: a store that cannot be read is "no-vault" for the
// work under the lock, and "signed out" for the state command; nothing is sent.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/testing/headless.h"
#include "main/own_page.h"
#include "shared_signin/signed_out_marker.h"
#include "shared_signin/signin_context.h"
#include "signin/forget_shared_session.h"
#include "signin/last_signed_out_at.h"
#include "signin/signin_commands.h"
#include "signin/startup_handoff.h"
#include "signin_fixture.h"

namespace orvik::signin::testing {
namespace {

// Runs the start-up hand-off, the shared sign-out and the registered commands while the record
// store cannot be reached, and checks what each answers, logs and leaves on disk. Each test starts
// with a marker of 500 and a local service that keeps its requests, so a failure that moved the
// marker or sent something would show. ORVIK_SHARED_SIGNIN gets no value in SetUp, because
// switching sharing off would also answer "signed out" and hide the store's failure.
class NoSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus connection is made once per process: this binary never has a secret service.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus")
        .set("ORVIK_SIGNIN_DIR", folder.string())
        .set("ORVIK_SHARED_SIGNIN", std::nullopt);
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the marker is on disk before a
    // test reads it.
    std::ofstream(folder / shared_signin::signed_out_marker_name) << "500\n";
  }

  SigninOptions options() const { return {.service = {service.origin(), service.ca_file().string()}}; }

  TestService service;
  std::filesystem::path folder = std::filesystem::path(std::getenv("TMPDIR")) / "signin";
  shared_signin::testing::ScopedEnv env;
};

TEST_F(NoSecretService, TheHandOffFallsBackWithNoVault) {
  StderrCapture err;
  const std::string start = service.origin() + "/app/work";
  // The start URL comes back unchanged. The marker does not depend on the store: its 500 reaches
  // LAST_SIGNED_OUT_AT although the hand-off fell back.
  EXPECT_EQ(startup_signin_handoff(start, options()), start);
  EXPECT_EQ(err.lines(), std::vector<std::string>{"[orvik-signin] start: own sign-in (no-vault)"});
  EXPECT_EQ(LAST_SIGNED_OUT_AT.load(), 500);
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(NoSecretService, SignOutFailsWithNoVaultAndLeavesTheMarker) {
  shared_signin::SigninContext context(folder, options().service);
  auto found = forget_shared_session(context, options());
  // An error and not the value false, which would mean that the store was read and held no record.
  EXPECT_EQ(found, SigninResult<bool>(std::unexpected(SigninFailure::no_vault())));
  EXPECT_EQ(shared_signin::read_signed_out_at(folder), 500);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(NoSecretService, TheCommandsAnswerSignedOutAndNoVault) {
  auto table = std::make_shared<framework::CommandTable>();
  const std::string panel = service.origin() + "/app/work";
  register_signin_commands(*table,
                           {.panel_url = panel, .is_own_page = shell::called_from_own_page, .options = options()});
  framework::AppConfig config;
  config.handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); };
  auto app = framework::testing::HeadlessApp::create(std::move(config));
  framework::WindowSettings settings;
  settings.label = "main";
  settings.page = framework::WindowPage::external(panel);
  auto main = std::static_pointer_cast<framework::testing::HeadlessWindow>(*app->build_window(settings));
  main->set_url(panel);
  main->clear_operations();
  const framework::CallOrigin origin{service.origin(), false, true, "main"};

  // Both replies are acceptable, the 20-byte refresh token included, so only the store can make
  // the mint fail.
  service.script("/api/sso/ticket", {orvik::testing::reply(200, R"({"ticket":"ticket-0123456789abcdef"})")});
  service.script("/api/sso/client-session",
                 {orvik::testing::reply(
                     200, R"({"user":{"id":"u1"},"token":"t","refreshToken":"abcdefghij0123456789"})")});
  StderrCapture err;
  EXPECT_EQ(app->invoke("orvik_signin_state", Json::object(), origin),
            Result<Json>(Json{{"signed_in", false}}));
  EXPECT_EQ(app->invoke("orvik_signin_forget", Json::object(), origin), Result<Json>(fail("no-vault")));
  EXPECT_EQ(app->invoke("orvik_signin_forget_here", Json::object(), origin), Result<Json>(fail("no-vault")));
  EXPECT_EQ(app->invoke("orvik_signin_mint", {{"access", "access-token-1"}}, origin),
            Result<Json>(fail("no-vault")))
      << "the ticket is minted and redeemed, then the store fails";
  // Three lines for four calls: the state command turns the same failure into a plain false and
  // logs nothing.
  EXPECT_EQ(err.lines(),
            (std::vector<std::string>{"[orvik-signin] forget: no-vault", "[orvik-signin] forget: no-vault",
                                      "[orvik-signin] mint: no-vault"}));
  // State, forget_here and mint each read the window's URL once, while forget checks no page. The
  // failed forget_here adds no clearing and no navigation.
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"current_url", "current_url", "current_url"}));
  EXPECT_EQ(shared_signin::read_signed_out_at(folder), 500);
  EXPECT_EQ(service.requests().size(), 2u) << "only the mint's two requests";
}

}  // namespace
}  // namespace orvik::signin::testing
