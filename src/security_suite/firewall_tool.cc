#include "security_suite/firewall_tool.h"

#include <sstream>

#include "util/text.h"

namespace orvik::security_suite {

std::vector<std::string> rule_listing_arguments() {
  return {"advfirewall", "firewall", "show", "rule", "name=all"};
}

std::string action_word(std::string_view action) { return action == "allow" ? "allow" : "block"; }

std::vector<std::string> add_rule_arguments(std::string_view name, std::string_view word) {
  return {"advfirewall",
          "firewall",
          "add",
          "rule",
          "name=" + std::string(name),
          "dir=in",
          "action=" + std::string(word)};
}

Json rules_from_output(std::string_view output) {
  std::istringstream lines(decode_utf8_lossy(output));
  Json rules = Json::array();
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Rule Name") != std::string::npos) rules.push_back({{"name", std::string(trim(line))}});
  }
  return rules;
}

std::string refusal_of(const platform::ProcessExit& exit) {
  const std::string said(trim(decode_utf8_lossy(exit.out)));
  if (!said.empty()) return said;
  if (exit.signal) return "signal " + std::to_string(*exit.signal);
  return "exit code " + std::to_string(exit.code.value_or(-1));
}

}  // namespace orvik::security_suite
