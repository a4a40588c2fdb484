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

// The commands that answer one fixed key with an empty list.
Json empty_list(const char* key) { return {{key, Json::array()}}; }

}  // namespace

void add_state_rows(framework::CommandTable& table, const Context& context) {
  auto text = [](const char* key) { return required<std::string>(key); };
  auto rows = [&](const char* name, framework::CommandFn fn) {
    table.add(name, RunsOn::main_thread, std::move(fn));
  };
  rows("status", locked_command(context, status));
  rows("shield_folders", locked_command(context, shield_folders));
  rows("shield_add", locked_command(context, shield_add, text("folder")));
  rows("shield_remove", locked_command(context, shield_remove, text("folder")));
  rows("rt_protect", locked_command(context, rt_protect, required<bool>("on")));
  rows("schedule",
       locked_command(context, [](State&, const SecuritySuiteContext&) { return empty_list("items"); }));
  rows("schedule_add",
       locked_command(
           context,
           [](State&, const SecuritySuiteContext&, const std::string& mode, const std::string& time) {
             return Json{{"added", {{"mode", mode}, {"time", time}}}};
           },
           text("mode"), text("time")));
  rows("schedule_remove", locked_command(
                              context,
                              [](State&, const SecuritySuiteContext&, const std::string& id) {
                                return Json{{"removed", id}};
                              },
                              text("id")));
  rows("exclusions",
       locked_command(context, [](State&, const SecuritySuiteContext&) { return empty_list("paths"); }));
  rows("exclusion_add", locked_command(
                            context,
                            [](State&, const SecuritySuiteContext&, const std::string& path) {
                              return Json{{"added", path}};
                            },
                            text("path")));
  rows("exclusion_remove", locked_command(
                               context,
                               [](State&, const SecuritySuiteContext&, const std::string& path) {
                                 return Json{{"removed", path}};
                               },
                               text("path")));
  rows("history",
       locked_command(context, [](State&, const SecuritySuiteContext&) { return empty_list("events"); }));
}

}  // namespace orvik::security_suite
