// The application's command table: one entry per command name, with its handler and where the
// handler runs. Families add their rows through their own register_..._commands function.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/command.h"

namespace orvik::framework {

enum class RunsOn {
  main_thread,  // runs on the main thread; answers before return unless the handler hands its
                // Responder on (hand_off of the blocking work, or a queue of its own)
  async_task,   // a task on the async runtime owns the call and answers when done
};

using CommandFn = std::function<void(CommandCall& call)>;

struct CommandEntry {
  std::string name;
  RunsOn runs_on;
  CommandFn handler;
};

class CommandTable {
 public:
  // Adds a row; a name given twice is an internal fault.
  void add(std::string name, RunsOn runs_on, CommandFn handler);
  // The row whose name is exactly `name` (case-sensitive, whole name), or nullptr.
  const CommandEntry* find(std::string_view name) const;
  const std::vector<CommandEntry>& entries() const { return entries_; }

 private:
  std::vector<CommandEntry> entries_;
};

// Hands the call to its row's handler: inline for a main-thread row, as a task on the async
// runtime for an async row (the task owns the call). Returns false, without answering, for a
// name the table does not hold.
bool dispatch(const CommandTable& table, CommandCall& call);

}  // namespace orvik::framework
