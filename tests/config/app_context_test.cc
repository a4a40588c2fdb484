/*
 * Tests the configuration an app is built from: the identity and panel address of an edition, the
 * permission manifest and the table of grants resolved from it, window label patterns and version
 * parsing. The context tests build an app context from edition settings and the embedded assets
 * and then compare its parts, while patterns and versions are checked as plain functions with
 * tables of cases. Settings the builder can't accept end the process, so those cases run as death
 * tests in a child process.
 */
#include "main/config/app_context.h"

#include <gtest/gtest.h>
#include <orvik/build_settings.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/page_api.h"
#include "main/config/edition.h"
#include "main/config/embedded_assets.h"
#include "main/config/label_glob.h"
#include "main/config/shell_commands.h"

namespace orvik::config {
namespace {

// One identity setting made at build time is enough to turn this false. The tests that spell out
// names derived from the edition then skip, since their expected texts would not apply.
bool identity_follows_edition() {
  return std::string_view(build::product_name_setting).empty() &&
         std::string_view(build::identifier_setting).empty() &&
         std::string_view(build::package_name_setting).empty();
}

TEST(AppContext, WorkEditionIdentity) {
  if (!identity_follows_edition()) GTEST_SKIP() << "this build sets its own identity";
  auto context =
      build_app_context(edition_settings("work", "https://panel.orvik.example"), embedded_assets());
  // The framework's view is derived from the same context, so name and version must agree with the
  // package fields checked below.
  auto info = framework_app_config(context).info;
  EXPECT_EQ(info.name, "Orvik-work");
  EXPECT_EQ(info.version, "9.11.0");
  EXPECT_EQ(info.identifier, "io.orvik.desktop.work");

  EXPECT_EQ(context.package.name, "Orvik-work");
  // The two empty strings are the pre-release and build parts, which this version doesn't have.
  EXPECT_EQ(context.package.version, (SemanticVersion{9, 11, 0, "", ""}));
  EXPECT_EQ(context.package.authors, "Orvik");
  EXPECT_EQ(context.package.package_name, "orvik_work");
  EXPECT_FALSE(context.publisher);
  EXPECT_EQ(context.panel_address, "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12");
  EXPECT_EQ(context.bundle_icons,
            (std::vector<std::string>{"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"}));
}

// The edition's name is used as it stands in the product name, identifier and address, but its
// dashes become underscores in the package name: `remote-desktop` gives `orvik_remote_desktop`.
TEST(AppContext, EveryEditionHasItsOwnIdentityAndPanel) {
  if (!identity_follows_edition()) GTEST_SKIP() << "this build sets its own identity";
  struct Case {
    std::string edition, product_name, identifier, package_name;
  };
  const std::vector<Case> cases = {
      {"work", "Orvik-work", "io.orvik.desktop.work", "orvik_work"},
      {"remote-desktop", "Orvik-remote-desktop", "io.orvik.desktop.remote-desktop", "orvik_remote_desktop"},
      {"file-manager", "Orvik-file-manager", "io.orvik.desktop.file-manager", "orvik_file_manager"},
      {"terminal", "Orvik-terminal", "io.orvik.desktop.terminal", "orvik_terminal"},
      {"system-monitor", "Orvik-system-monitor", "io.orvik.desktop.system-monitor", "orvik_system_monitor"},
      {"pc-optimizer", "Orvik-pc-optimizer", "io.orvik.desktop.pc-optimizer", "orvik_pc_optimizer"},
      {"security-suite", "Orvik-security-suite", "io.orvik.desktop.security-suite", "orvik_security_suite"},
  };
  // The origin used here has a port, which must survive into the panel address. The trace names
  // the edition when a check in the loop fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    auto context =
        build_app_context(edition_settings(c.edition, "https://127.0.0.1:8443"), embedded_assets());
    EXPECT_EQ(context.product_name, c.product_name);
    EXPECT_EQ(context.identifier, c.identifier);
    EXPECT_EQ(context.package.package_name, c.package_name);
    EXPECT_EQ(context.panel_address,
              "https://127.0.0.1:8443/app/" + c.edition + "?standalone=1&sv=9.11.0.12");
  }
}

// CMake derives the identity for the files it writes (desktop entry, resource script); the
// program derives it again for any edition. Both must agree on the build's own.
TEST(AppContext, BuildContextAgreesWithTheBuildSettings) {
  // With no settings passed, the context describes the build itself, so this test also holds for a
  // build with its own identity and needs no skip.
  auto context = build_app_context(embedded_assets());
  EXPECT_EQ(context.product_name, build::product_name);
  EXPECT_EQ(context.identifier, build::identifier);
  EXPECT_EQ(context.package.package_name, build::package_name);
  EXPECT_EQ(context.package.description, build::package_description);
  EXPECT_EQ(context.panel_address, build::panel_url);
}

// EXPECT_EXIT runs each statement in a child process and checks both the exit code, 101, and the
// error text, so a builder that ends the process doesn't take the test run with it.
TEST(AppContextDeathTest, UnparseableSettingsAreAnInternalFault) {
  auto unknown_edition = edition_settings("work");
  // Edition names are case-sensitive: `work` is known, `Work` is not.
  unknown_edition.edition = "Work";
  EXPECT_EXIT(build_app_context(unknown_edition, embedded_assets()), ::testing::ExitedWithCode(101),
              "unknown edition: Work");
  // The service origin must use https and must stop after the host, so this address fails for its
  // scheme and the next one for its closing slash.
  EXPECT_EXIT(build_app_context(edition_settings("work", "http://panel.orvik.example"), embedded_assets()),
              ::testing::ExitedWithCode(101), "service origin");
  EXPECT_EXIT(build_app_context(edition_settings("work", "https://panel.orvik.example/"), embedded_assets()),
              ::testing::ExitedWithCode(101), "service origin");
  auto bad_domain = edition_settings("work");
  bad_domain.maker_domain = "orvik.example/x";
  EXPECT_EXIT(build_app_context(bad_domain, embedded_assets()), ::testing::ExitedWithCode(101),
              "origin pattern");
}

TEST(PermissionManifest, ShellManifestHoldsAnAllowAndADenyPerCommand) {
  auto context = build_app_context(edition_settings("work"), embedded_assets());
  const auto& manifest = context.manifests.at(0);
  EXPECT_EQ(manifest.name, "__app-acl__");
  EXPECT_EQ(shell_command_names().size(), 84u);
  // Twice the 84 commands, one allow and one deny for each. Adding or removing a shell command
  // means changing both numbers.
  EXPECT_EQ(manifest.permissions.size(), 168u);
  EXPECT_TRUE(manifest.permission_sets.empty());
  EXPECT_FALSE(manifest.default_set);

  // Permission names use dashes where the command has underscores: `orvik_window_ctl` becomes
  // `allow-orvik-window-ctl`, while the command inside keeps its own spelling.
  const auto& allow = manifest.permissions.at("allow-orvik-window-ctl");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"orvik_window_ctl"});
  EXPECT_TRUE(allow.denied_commands.empty());
  const auto& deny = manifest.permissions.at("deny-orvik-window-ctl");
  EXPECT_TRUE(deny.allowed_commands.empty());
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"orvik_window_ctl"});
  for (auto name : {"allow-opt-scan-junk", "deny-opt-scan-junk", "allow-av-quarantine-restore",
                    "allow-status", "allow-sysmon-gpus", "deny-tavo-set-options"})
    EXPECT_TRUE(manifest.permissions.contains(name)) << name;
}

TEST(PermissionManifest, ResolvedTableGrantsEachNameOnFourContextsInOrder) {
  auto context = build_app_context(edition_settings("work", "https://127.0.0.1:8443"), embedded_assets());
  const auto& allowed = context.permissions.allowed;
  EXPECT_TRUE(context.permissions.denied.empty());

  // The table must hold the shell's commands plus five of the framework's page commands. Comparing
  // whole sets catches a missing name as well as one granted by accident.
  std::set<std::string> expected(shell_command_names().begin(), shell_command_names().end());
  for (auto name : {framework::page_api::cmd_app_name, framework::page_api::cmd_app_version,
                    framework::page_api::cmd_app_identifier, framework::page_api::cmd_event_listen,
                    framework::page_api::cmd_event_unlisten})
    expected.insert(name);
  std::set<std::string> keys;
  for (const auto& [name, grants] : allowed) keys.insert(name);
  EXPECT_EQ(keys, expected);

  for (const auto& [name, grants] : allowed) {
    SCOPED_TRACE(name);
    // An ASSERT, because the checks below index grants 0 to 3.
    ASSERT_EQ(grants.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<LocalContent>(grants[0].context));
    std::vector<std::string> patterns;
    // std::get throws if a grant holds something other than an origin pattern, which fails the
    // test. The order is fixed too: local content first, then the service origin, the sibling host
    // and the wildcard over the maker's domain.
    for (std::size_t i = 1; i < 4; ++i) patterns.push_back(std::get<OriginPattern>(grants[i].context).text());
    EXPECT_EQ(patterns,
              (std::vector<std::string>{"https://127.0.0.1:8443", "https://" + context.settings.sibling_host,
                                        "https://*." + context.settings.maker_domain}));
    for (const auto& grant : grants)
      EXPECT_EQ(grant.windows, (std::vector<std::string>{"main", "orvik-battle-*", "private-*"}));
  }
}

// A star matches any run of characters, also an empty one, and the pattern has to cover the whole
// label with letter case intact. In `*-x` against `a-x-x`, stopping at the first `-x` would leave
// text over, so the star must be able to take more.
TEST(LabelGlob, MatchesAsAGlob) {
  struct Case {
    std::string pattern, label;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"orvik-battle-*", "orvik-battle-", true},
      {"orvik-battle-*", "orvik-battle-7", true},
      {"orvik-battle-*", "orvik-battle", false},
      {"orvik-battle-*", "xorvik-battle-7", false},
      {"*", "", true},
      {"a*c", "abbbc", true},
      {"a*c", "abcb", false},
      {"a*b*c", "axbxxbyc", true},
      {"*-x", "a-x-x", true},
      {"a**b", "ab", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(label_glob_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
}

// Leading zeros are refused in the three numbers and in numeric pre-release parts (`01.2.3`,
// `1.2.3-01`), but allowed in build parts such as `05` and in mixed ones such as `0a`. The number
// with twenty nines is larger than 64 bits can hold and must be refused, not wrapped round.
TEST(PackageInfo, ParsesSemanticVersions) {
  struct Case {
    std::string text;
    std::optional<SemanticVersion> version;
  };
  const std::vector<Case> cases = {
      {"9.11.0", SemanticVersion{9, 11, 0, "", ""}},
      {"1.2.3-rc.1+build.05", SemanticVersion{1, 2, 3, "rc.1", "build.05"}},
      {"0.0.0-0a", SemanticVersion{0, 0, 0, "0a", ""}},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"1.2.3-01", std::nullopt},
      {"1.2.3-a..b", std::nullopt},
      {"1.2.3+", std::nullopt},
      {"1.-2.3", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_semantic_version(c.text), c.version) << c.text;
}

}  // namespace
}  // namespace orvik::config
