/*
 * Tries the command permission check with combinations of window label, page origin and command
 * name, and compares the outcome with the expected grants. The first test sends its calls through
 * a headless app, so it sees both the check and the dispatch behind it. The other two call
 * check_command directly on the permissions of a context, one to vary scheme, host and port, the
 * other to go through the listed names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/page_api.h"
#include "framework/testing/headless.h"
#include "main/config/app_context.h"
#include "main/config/embedded_assets.h"
#include "main/config/shell_commands.h"

namespace orvik::config {
namespace {

using framework::CallOrigin;
using framework::CommandCall;
using framework::testing::HeadlessApp;

// The sibling host lies outside the maker's domain here, so that each of the three remote
// patterns is seen to admit on its own.
ContextSettings test_settings(std::string service_origin = "https://panel.orvik.example") {
  auto settings = edition_settings("work", service_origin);
  settings.maker_domain = "orvik.example";
  settings.sibling_host = "globe.tavo.example";
  return settings;
}

// The framework on the context's permission check, with a handler that serves two names only.
std::shared_ptr<HeadlessApp> app_on(const ContextSettings& settings) {
  auto config = framework_app_config(build_app_context(settings, embedded_assets()));
  config.handler = [](CommandCall& call) {
    // Returning false leaves the call unserved, and the app then answers with its "not found"
    // error. The tavo_devtools row relies on this to show a command that passes the check but has
    // no handler.
    if (call.name() != "tts_stop" && call.name() != "opt_clean") return false;
    call.resolve("served");
    return true;
  };
  return HeadlessApp::create(std::move(config));
}

std::string answer_text(const Result<Json>& answer) {
  return answer ? answer->dump() : "error: " + answer.error();
}

struct LabelCase {
  std::string label;
  bool granted;
};

// granted is the verdict on the origin alone, given a label and a command that pass. The two frame
// rows both have top_frame false and still differ, so it is the frame's own origin that decides.
struct OriginCase {
  std::string what;
  std::string origin;
  bool local;
  bool top_frame;
  bool granted;
};

// listed says whether the name can pass the check at all. answer_when_allowed is compared only
// when label and origin pass too, so it stays empty for unlisted names.
struct CommandCase {
  std::string what;
  std::string name;
  bool listed;
  std::string answer_when_allowed;
};

TEST(PermissionCheck, LabelByOriginByCommand) {
  // Label matching is case-sensitive. orvik-battle- passes with nothing after it, while orvik-game
  // shows that the shared start orvik- is not enough.
  const std::vector<LabelCase> labels = {
      {"main", true},  {"orvik-battle-", true}, {"orvik-battle-x", true}, {"private-x", true},
      {"Main", false}, {"splash", false},       {"orvik-game", false},
  };
  const std::vector<OriginCase> origins = {
      {"local content", "orvik://localhost", true, true, true},
      {"https on the service host", "https://panel.orvik.example", false, true, true},
      {"https on the service host, another port", "https://panel.orvik.example:8443", false, true, false},
      {"http on the service host", "http://panel.orvik.example", false, true, false},
      {"the sibling host", "https://globe.tavo.example", false, true, true},
      {"a sub-domain of the maker's domain", "https://shop.orvik.example", false, true, true},
      {"a two-level sub-domain", "https://a.b.orvik.example", false, true, true},
      {"the bare maker's domain", "https://orvik.example", false, true, false},
      {"a host that only ends like the maker's domain", "https://evilorvik.example", false, true, false},
      {"a foreign host", "https://evil.example", false, true, false},
      {"a frame of another origin inside the main window", "https://evil.example", false, false, false},
      {"a frame on a sub-domain inside the main window", "https://cdn.orvik.example", false, false, true},
      {"an opaque origin", "null", false, true, false},
  };
  const std::vector<CommandCase> commands = {
      {"a shell command", "tts_stop", true, "\"served\""},
      {"an optimizer command", "opt_clean", true, "\"served\""},
      {"a sibling-browser name", "tavo_devtools", true, "error: Command tavo_devtools not found"},
      {"an unknown name", "fm_format", false, ""},
      {"a name in capitals", "TTS_STOP", false, ""},
      {"a name with a trailing space", "tts_stop ", false, ""},
  };

  auto app = app_on(test_settings());
  for (const auto& label : labels) {
    for (const auto& origin : origins) {
      for (const auto& command : commands) {
        SCOPED_TRACE(label.label + " / " + origin.what + " / " + command.what);
        CallOrigin call_origin{origin.origin, origin.local, origin.top_frame, label.label};
        // All three must pass, and the refusal does not tell which one failed. For example,
        // tavo_devtools from main on the service host gives "not found", while the same call from
        // splash gives "not allowed by ACL".
        bool allowed = label.granted && origin.granted && command.listed;
        std::string expected =
            allowed ? command.answer_when_allowed : "error: Command " + command.name + " not allowed by ACL";
        EXPECT_EQ(answer_text(app->invoke(command.name, Json::object(), call_origin)), expected);
      }
    }
  }
}

TEST(PermissionCheck, ServiceOriginPortIsTheOnlyPortAdmitted) {
  struct Case {
    std::string service_origin;
    std::string origin;
    bool granted;
  };
  const std::vector<Case> cases = {
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443", true},
      {"https://127.0.0.1:8443", "https://127.0.0.1", false},
      {"https://127.0.0.1:8443", "https://127.0.0.1:9443", false},
      {"https://127.0.0.1:8443", "http://127.0.0.1:8443", false},
      {"https://panel.orvik.example", "https://panel.orvik.example", true},
      {"https://panel.orvik.example", "https://panel.orvik.example:443", true},
      {"https://panel.orvik.example", "https://panel.orvik.example:8443", false},
      // The other patterns name no port either.
      {"https://panel.orvik.example", "https://shop.orvik.example:8443", false},
      {"https://panel.orvik.example", "https://globe.tavo.example:8443", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service_origin + " / " + c.origin);
    auto context = build_app_context(test_settings(c.service_origin), embedded_assets());
    EXPECT_EQ(check_command(context.permissions, {c.origin, false, true, "main"}, "tts_stop").has_value(),
              c.granted);
  }
}

TEST(PermissionCheck, EveryListedNameIsAllowedFromTheMainWindowOnThePanel) {
  auto context = build_app_context(test_settings(), embedded_assets());
  std::vector<std::string> names(shell_command_names().begin(), shell_command_names().end());
  for (auto name : {framework::page_api::cmd_app_name, framework::page_api::cmd_app_version,
                    framework::page_api::cmd_app_identifier, framework::page_api::cmd_event_listen,
                    framework::page_api::cmd_event_unlisten})
    names.emplace_back(name);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(
        check_command(context.permissions, {"https://panel.orvik.example", false, true, "main"}, name));
    // Local content passes in the main window, so this refusal comes from the splash label.
    EXPECT_FALSE(check_command(context.permissions, {"orvik://localhost", true, true, "splash"}, name));
  }
  // Names a framework might have but ours does not offer.
  for (auto name : {"plugin:window|close", "plugin:app|hide", "plugin:event|emit"}) {
    // Origin and label are both granted here, which leaves the name as the reason for the refusal.
    EXPECT_EQ(check_command(context.permissions, {"orvik://localhost", true, true, "main"}, name).error(),
              std::string("Command ") + name + " not allowed by ACL");
  }
}

}  // namespace
}  // namespace orvik::config
