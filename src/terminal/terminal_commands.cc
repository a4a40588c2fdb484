#include "terminal/terminal_commands.h"

#include <fmt/format.h>
#include <sys/eventfd.h>

#include <memory>
#include <utility>

#include "framework/args.h"
#include "platform/environment.h"
#include "platform/os_error.h"
#include "platform/pty.h"
#include "terminal/pty_reader.h"
#include "terminal/shells.h"
#include "terminal/spawn_plan.h"
#include "terminal/start_shell.h"
#include "terminal/terminal_state.h"

namespace orvik::terminal {
namespace {

using framework::CommandCall;
using framework::optional;
using framework::required;
using framework::RunsOn;
using State = std::shared_ptr<framework::Managed<TerminalState>>;

constexpr char state_key[] = "state";

// Ends a terminal's entry: its thread does the rest (see pty_reader.h).
void release(const PtyTerminal& terminal) {
  terminal.wakeup->stopping.store(true);
  terminal.wakeup->wake();
}

Result<PtyTerminal> open_terminal(const SpawnPlan& plan) {
  PtyTerminal terminal;
  terminal.wakeup = std::make_shared<Wakeup>();
  terminal.wakeup->eventfd = platform::UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!terminal.wakeup->eventfd) return fail("IoError");
  auto started = start_shell(plan);
  if (!started) return fail(started.error());
  terminal.master = std::make_shared<platform::UniqueFd>(std::move(started->master));
  terminal.writer = std::make_shared<PtyWriter>();
  terminal.child = std::make_shared<ShellProcess>(ShellProcess{started->pid, std::move(started->pidfd)});
  return terminal;
}

Result<Json> pty_spawn(const framework::AppHandle& app, const State& state, const SpawnRequest& request) {
  // The list is read only when it gives the program.
  const bool shell_given = request.shell && !request.shell->empty();
  const std::string default_shell =
      shell_given ? "" : linux_shell_list(platform::env_var("SHELL")).front().path;
  const SpawnPlan plan = plan_spawn(request, default_shell, platform::env_var("HOME"));
  auto terminal = open_terminal(plan);
  if (!terminal) return fail(terminal.error());
  std::uint32_t id;
  {
    auto locked = state->lock();
    id = ++locked->next_id;
    auto [it, inserted] = locked->terminals.try_emplace(id, *terminal);
    if (!inserted) {
      release(it->second);  // taken over under a wrapped id
      it->second = *terminal;
    }
  }
  start_pty_reader(app, std::move(*terminal), id);
  return Json{{"id", id}, {"shell", plan.program}};
}

void pty_write(const CommandCall& call, const State& state, std::uint32_t id, std::string data) {
  auto locked = state->lock();
  auto it = locked->terminals.find(id);
  if (it == locked->terminals.end()) return call.reject(no_such_terminal);
  const PtyTerminal& terminal = it->second;
  if (terminal.writer->write(terminal.master->get(), std::move(data), call.responder()))
    terminal.wakeup->wake();
}

Result<Json> pty_resize(const State& state, std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  const platform::PtySize size{std::max<std::uint16_t>(cols, 10), std::max<std::uint16_t>(rows, 2)};
  auto locked = state->lock();
  auto it = locked->terminals.find(id);
  if (it == locked->terminals.end()) return fail(no_such_terminal);
  if (auto resized = platform::resize_pty(it->second.master->get(), size); !resized)
    return fail(fmt::format("failed to resize console to {}x{}: {}", size.cols, size.rows, resized.error()));
  return Json(nullptr);
}

Result<Json> pty_kill(const State& state, std::uint32_t id) {
  auto locked = state->lock();
  auto it = locked->terminals.find(id);
  if (it == locked->terminals.end()) return Json(nullptr);
  release(it->second);
  locked->terminals.erase(it);
  return Json(nullptr);
}

// Takes the state, then the arguments, then makes the edition check; the first failure answers.
template <class Body, class... Specs>
framework::CommandFn with_state(std::shared_ptr<const TerminalContext> context, Body body, Specs... specs) {
  return [context = std::move(context), body = std::move(body), specs...](CommandCall& call) {
    auto state = call.state<TerminalState>(state_key);
    if (!state) return call.reject(state.error());
    auto args = framework::read_args(call, specs...);
    if (!args) return call.reject(args.error());
    if (auto edition = require_terminal_app(context->panel_url); !edition)
      return call.reject(edition.error());
    std::apply([&](auto&... values) { body(call, *state, std::move(values)...); }, *args);
  };
}

}  // namespace

void register_terminal_commands(framework::CommandTable& table, TerminalContext context) {
  auto shared = std::make_shared<const TerminalContext>(std::move(context));
  table.add("pty_shells", RunsOn::main_thread, [shared](CommandCall& call) {
    if (auto edition = require_terminal_app(shared->panel_url); !edition) return call.reject(edition.error());
    call.resolve(shell_list_json(linux_shell_list(platform::env_var("SHELL"))));
  });
  table.add("pty_spawn", RunsOn::main_thread,
            with_state(
                shared,
                [](CommandCall& call, const State& state, auto shell, auto cwd, auto cols, auto rows) {
                  call.answer(pty_spawn(call.app(), state, {std::move(shell), std::move(cwd), cols, rows}));
                },
                optional<std::string>("shell"), optional<std::string>("cwd"), optional<std::uint16_t>("cols"),
                optional<std::uint16_t>("rows")));
  table.add("pty_write", RunsOn::main_thread,
            with_state(
                shared,
                [](CommandCall& call, const State& state, std::uint32_t id, std::string data) {
                  pty_write(call, state, id, std::move(data));
                },
                required<std::uint32_t>("id"), required<std::string>("data")));
  table.add(
      "pty_resize", RunsOn::main_thread,
      with_state(
          shared,
          [](CommandCall& call, const State& state, std::uint32_t id, std::uint16_t cols,
             std::uint16_t rows) { call.answer(pty_resize(state, id, cols, rows)); },
          required<std::uint32_t>("id"), required<std::uint16_t>("cols"), required<std::uint16_t>("rows")));
  table.add(
      "pty_kill", RunsOn::main_thread,
      with_state(
          shared,
          [](CommandCall& call, const State& state, std::uint32_t id) { call.answer(pty_kill(state, id)); },
          required<std::uint32_t>("id")));
}

}  // namespace orvik::terminal
