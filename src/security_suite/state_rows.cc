// The commands that only read or change the state's lists and flag, and the schedule, exclusion
// and history commands, which keep nothing.
#include <algorithm>
#include <string>

#include "security_suite/family_rows.h"

namespace orvik::security_suite {
namespace {

using framework::required;
using framework::RunsOn;
using State = SecuritySuiteState;

Json status(State& state, const SecuritySuiteContext&) {
  return {{"quarantine_count", state.quarantine.size()},
          {"rt_dirs", state.rt_dirs},
          {"rt_on", state.rt_on},
          {"shield", state.shield}};
}

Json shield_folders(State& state, const SecuritySuiteContext&) { return {{"folders", state.shield}}; }

Json shield_add(State& state, const SecuritySuiteContext&, const std::string& folder) {
  if (std::ranges::find(state.shield, folder) == state.shield.end()) state.shield.push_back(folder);
  return {{"folders", state.shield}};
}

Json shield_remove(State& state, const SecuritySuiteContext&, const std::string& folder) {
  std::erase(state.shield, folder);
  return {{"folders", state.shield}};
}

Json rt_protect(State& state, const SecuritySuiteContext&, bool on) {
  state.rt_on = on;
  return {{"dirs", state.rt_dirs}, {"on", state.rt_on}};
}

Json schedule_add(State&, const SecuritySuiteContext&, const std::string& mode, const std::string& time) {
  return {{"added", {{"mode", mode}, {"time", time}}}};
}

// The bodies of the commands that keep nothing: an empty list under `key`, or the page's text
// given back under `key`.
auto empty_list(const char* key) {
  return [key](State&, const SecuritySuiteContext&) { return Json{{key, Json::array()}}; };
}
auto given_back(const char* key) {
  return [key](State&, const SecuritySuiteContext&, const std::string& text) { return Json{{key, text}}; };
}

}  // namespace

void add_state_rows(framework::CommandTable& table, const Context& context) {
  const auto text = [](const char* key) { return required<std::string>(key); };
  const auto row = [&](const char* name, framework::CommandFn fn) {
    table.add(name, RunsOn::main_thread, std::move(fn));
  };
  row("status", locked_command(context, status));
  row("shield_folders", locked_command(context, shield_folders));
  row("shield_add", locked_command(context, shield_add, text("folder")));
  row("shield_remove", locked_command(context, shield_remove, text("folder")));
  row("rt_protect", locked_command(context, rt_protect, required<bool>("on")));
  row("schedule", locked_command(context, empty_list("items")));
  row("schedule_add", locked_command(context, schedule_add, text("mode"), text("time")));
  row("schedule_remove", locked_command(context, given_back("removed"), text("id")));
  row("exclusions", locked_command(context, empty_list("paths")));
  row("exclusion_add", locked_command(context, given_back("added"), text("path")));
  row("exclusion_remove", locked_command(context, given_back("removed"), text("path")));
  row("history", locked_command(context, empty_list("events")));
}

}  // namespace orvik::security_suite
