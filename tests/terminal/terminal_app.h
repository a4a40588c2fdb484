// A headless app holding the terminal's commands, with helpers that read the output events and
// write the fixture shells the tests pass as `shell`.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"

namespace orvik::terminal::testing {

inline constexpr char terminal_panel[] = "https://panel.orvik.example/app/terminal?standalone=1&sv=9.11.0.12";

struct TerminalApp {
  // The terminal commands as `panel_url`'s edition has them; the state registered when asked.
  explicit TerminalApp(const std::string& panel_url = terminal_panel, bool with_state = true);

  Result<Json> invoke(const std::string& name, Json body = Json::object()) const;
  // Dispatches the call on this thread and gives its answer to come.
  std::shared_future<Result<Json>> start(const std::string& name, Json body) const;
  // The id of a started terminal; a failed start fails the test.
  std::uint32_t spawn(Json body) const;

  // All "pty-data" text of terminal `id` so far, and whether its "pty-exit" came.
  std::string output(std::uint32_t id) const;
  int exits(std::uint32_t id) const;
  // Waits (up to 20 s) until the output of `id` contains `text`.
  bool output_shows(std::uint32_t id, const std::string& text) const;
  bool exited(std::uint32_t id) const;

  std::shared_ptr<framework::CommandTable> table;
  std::shared_ptr<framework::testing::HeadlessApp> app;
};

// A `#!/bin/sh` script holding `body`, executable, in a fresh folder.
std::string fixture_shell(const std::string& body);

// Processes whose parent is this process and that have ended but are not reaped.
int zombie_children();

}  // namespace orvik::terminal::testing
