// The firewall through netsh, the established connections from /proc, and the mirror check.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/process.h"
#include "security_suite/family_rows.h"
#include "security_suite/firewall_tool.h"
#include "security_suite/signature_mirror.h"
#include "security_suite/tcp_connections.h"

namespace orvik::security_suite {
namespace {

using framework::optional;
using framework::required;
using framework::RunsOn;
using State = SecuritySuiteState;

Result<platform::ProcessExit> run_tool(const char* program, const std::vector<std::string>& args) {
  return platform::run_process(program, args,
                               {.out = platform::Output::capture, .in = platform::Input::closed});
}

Json fw_rules(State&, const SecuritySuiteContext&) {
  // A tool that cannot be started lists no rules.
  const auto ran = run_tool("netsh", rule_listing_arguments());
  return {{"engine", "netsh"}, {"rules", ran ? rules_from_output(ran->out) : Json::array()}};
}

// `port` is read (and so checked) but the rule names no port.
Result<Json> fw_set_rule(State&, const SecuritySuiteContext&, const std::string& name,
                         const std::string& action, const std::optional<std::uint16_t>&) {
  const std::string word = action_word(action);
  const auto ran = run_tool("netsh", add_rule_arguments(name, word));
  if (!ran) return fail("firewall rule not added: " + ran.error());
  if (!ran->success()) return fail("firewall rule not added: " + refusal_of(*ran));
  return Json{{"action", word}, {"engine", "netsh"}, {"set", name}};
}

Json net_inspect(State&, const SecuritySuiteContext&) {
  Json connections = Json::array();
  for (const auto& connection : read_tcp_connections("/proc")) connections.push_back(to_json(connection));
  return {{"connections", std::move(connections)}, {"engine", "netstat"}};
}

Json av_update(State&, const SecuritySuiteContext& context) {
  const auto ran = run_tool("curl", mirror_check_arguments(context.mirror));
  const bool online = ran && mirror_answered(ran->out);
  return {{"message", online ? "signatures updated" : "offline \u2014 last signatures kept"},
          {"mirror", context.mirror},
          {"online", online}};
}

}  // namespace

void add_network_rows(framework::CommandTable& table, const Context& context) {
  table.add("fw_rules", RunsOn::main_thread, locked_command(context, fw_rules));
  table.add("fw_set_rule", RunsOn::main_thread,
            locked_command(context, fw_set_rule, required<std::string>("name"),
                           required<std::string>("action"), optional<std::uint16_t>("port")));
  table.add("net_inspect", RunsOn::main_thread, locked_command(context, net_inspect));
  table.add("av_update", RunsOn::main_thread, locked_command(context, av_update));
}

}  // namespace orvik::security_suite
