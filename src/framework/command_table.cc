/*
 * Keeps command handlers in a list searched by name, and runs the one a call asks for on the
 * caller's thread or in a spawned task.
 */
#include "framework/command_table.h"

#include <algorithm>

#include "framework/runtime.h"
#include "util/fatal.h"

namespace orvik::framework {

void CommandTable::add(std::string name, RunsOn runs_on, CommandFn handler) {
  if (find(name) != nullptr) fatal("command " + name + " is in the command table twice");
  entries_.push_back({std::move(name), runs_on, std::move(handler)});
}

// The pointer aims into the vector, so a later add may leave it dangling.
const CommandEntry* CommandTable::find(std::string_view name) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.name == name; });
  return it == entries_.end() ? nullptr : &*it;
}

bool dispatch(const CommandTable& table, CommandCall& call) {
  const CommandEntry* entry = table.find(call.name());
  if (entry == nullptr) return false;
  if (entry->runs_on == RunsOn::main_thread) {
    entry->handler(call);
    return true;
  }
  // The task outlives this function, so it copies the handler and takes the call over; the
  // caller's call is moved-from afterwards.
  spawn([handler = entry->handler, task_call = std::move(call)]() mutable { handler(task_call); });
  return true;
}

}  // namespace orvik::framework
