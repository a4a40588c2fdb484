#include "main/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvik::shell {
namespace {

const std::string panel = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";

struct StartCase {
  std::vector<std::string> args;  // after the program path
  std::string start_url;
};

TEST(DeepLink, StartAddressTable) {
  const StartCase cases[] = {
      {{}, panel},
      {{"https://panel.orvik.example/app/other?x=1#f"}, "https://panel.orvik.example/app/other?x=1#f"},
      {{"HTTPS://PANEL.Orvik.EXAMPLE/App"}, "HTTPS://PANEL.Orvik.EXAMPLE/App"},
      {{"https://panel.orvik.example:8443/x"}, "https://panel.orvik.example:8443/x"},
      {{"https://user:pw@panel.orvik.example/x"}, "https://user:pw@panel.orvik.example/x"},
      {{"http://panel.orvik.example/x"}, panel},
      {{"https://other.example/x"}, panel},
      {{"https://sub.panel.orvik.example/x"}, panel},
      {{"https://panel.orvik.example.evil/x"}, panel},
      {{"not a url"}, panel},
      {{""}, panel},
      {{"https://panel.orvik.example\\x"}, panel},
      {{"--orvik-signout"}, panel},
      // Only the first argument can be a deep link.
      {{"x", "https://panel.orvik.example/second"}, panel},
      {{"https://panel.orvik.example/first", "https://panel.orvik.example/second"},
       "https://panel.orvik.example/first"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"/usr/bin/orvik-work"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(choose_start_url(args, panel), c.start_url) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

TEST(DeepLink, PanelAddressThatDoesNotParseKeepsIt) {
  std::vector<std::string> args{"/usr/bin/orvik-work", "https://panel.orvik.example/x"};
  EXPECT_EQ(choose_start_url(args, "no panel"), "no panel");
}

struct ModeCase {
  std::vector<std::string> args;
  std::optional<CommandLineMode> mode;
};

TEST(CommandLineMode, OptionsAndNearMisses) {
  using enum CommandLineMode;
  const ModeCase cases[] = {
      {{}, std::nullopt},
      {{"--orvik-signin-state"}, signin_state},
      {{"--orvik-signout"}, signout},
      {{"--orvik-signin-state", "--orvik-signout"}, signin_state},
      {{"--orvik-signout", "--orvik-signin-state"}, signin_state},
      {{"https://panel.orvik.example/x", "--orvik-signout"}, signout},
      {{"--Orvik-Signout"}, std::nullopt},
      {{"--ORVIK-SIGNIN-STATE"}, std::nullopt},
      {{"--orvik-signout=1"}, std::nullopt},
      {{"--orvik-signin-statex"}, std::nullopt},
      {{"-orvik-signout"}, std::nullopt},
      {{"-orvik-signin-state"}, std::nullopt},
      {{" --orvik-signout"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"/usr/bin/orvik-work"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(command_line_mode(args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
    // A near miss in the first place is no deep link either: the normal start on the panel.
    if (!c.mode && !c.args.empty()) {
      EXPECT_EQ(choose_start_url(args, panel), panel) << c.args[0];
    }
  }
}

TEST(CommandLineMode, TheProgramPathCountsToo) {
  std::vector<std::string> args{"--orvik-signout"};
  EXPECT_EQ(command_line_mode(args), CommandLineMode::signout);
}

}  // namespace
}  // namespace orvik::shell
