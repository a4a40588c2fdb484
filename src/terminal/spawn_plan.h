// What pty_spawn starts, decided before anything is opened: the program, its arguments, its
// folder and the terminal's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pty.h"

namespace orvik::terminal {

struct SpawnRequest {
  std::optional<std::string> shell;
  std::optional<std::string> cwd;
  std::optional<std::uint16_t> cols;
  std::optional<std::uint16_t> rows;
};

struct SpawnPlan {
  std::string program;            // as the page gave it, or the default shell
  std::vector<std::string> args;  // "-NoLogo" for PowerShell, "/k" for the command prompt
  std::string cwd;                // always a folder: `cwd`, else `home`, else "/"
  platform::PtySize size;         // 100 x 30 by default, at least 10 x 2
};

// `default_program` is started when `shell` is absent or ""; `home` is HOME's value.
SpawnPlan plan_spawn(const SpawnRequest& request, const std::string& default_program,
                     const std::optional<std::string>& home);

// Whether `text` names a folder, links followed, relative to the current folder.
bool is_folder(const std::string& text);

// The program and its arguments as one line for messages: joined by spaces, each in double
// quotes when it is empty or holds a blank.
std::string command_line(const SpawnPlan& plan);

// The variables every shell gets, replacing namesakes.
inline constexpr std::pair<const char*, const char*> terminal_variables[] = {
    {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"TERM_PROGRAM", "OrvikTerminal"}};

}  // namespace orvik::terminal
