#include "terminal/start_shell.h"

#include <fmt/format.h>

namespace orvik::terminal {

Result<platform::PtyChild> start_shell(const SpawnPlan& plan) {
  if (plan.program.find('\0') != std::string::npos)
    return fail("invalid encoding for command line argument " + plan.program);
  platform::PtyCommand command{.program = plan.program, .args = plan.args, .cwd = plan.cwd, .env = {}};
  for (const auto& [name, value] : terminal_variables) command.env.emplace_back(name, value);
  auto started = platform::start_in_pty(command, plan.size);
  if (started) return std::move(*started);
  const auto& [step, os_text] = started.error();
  switch (step) {
    case platform::PtyStep::pipe:
      return fail("failed to create a pipe");
    case platform::PtyStep::terminal:
      return fail("failed to create psuedo console: " + os_text);
    case platform::PtyStep::start:
      return fail(
          fmt::format("CreateProcessW `{}` in cwd `{}` failed: {}", command_line(plan), plan.cwd, os_text));
    case platform::PtyStep::handle:
      break;
  }
  return fail("IoError");
}

}  // namespace orvik::terminal
