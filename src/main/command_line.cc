#include "main/command_line.h"

#include <algorithm>

#include "main/panel_host.h"
#include "util/url.h"

namespace orvik::shell {

std::optional<CommandLineMode> command_line_mode(std::span<const std::string> args) {
  auto given = [&](std::string_view option) { return std::ranges::find(args, option) != args.end(); };
  if (given("--orvik-signin-state")) return CommandLineMode::signin_state;
  if (given("--orvik-signout")) return CommandLineMode::signout;
  return std::nullopt;
}

bool is_on_panel_host(const std::string& url, const std::string& panel_url) {
  auto panel = parse_url(panel_url);
  auto candidate = parse_url(url);
  if (!panel || !candidate) return false;
  return is_panel_host_url(*candidate, *panel);
}

std::string choose_start_url(std::span<const std::string> args, const std::string& panel_url) {
  if (args.size() < 2) return panel_url;
  return is_on_panel_host(args[1], panel_url) ? args[1] : panel_url;
}

}  // namespace orvik::shell
