// The shells the page may offer: pty_shells' list on this system, and the Windows rule kept
// beside it (see windows_rules.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/json.h"

namespace orvik::terminal {

struct ShellEntry {
  std::string id;    // e.g. "bash"
  std::string name;  // the page's label key, e.g. "shell-bash"
  std::string path;  // what the page passes to pty_spawn as `shell`
};

inline constexpr const char* shell_folders[] = {"/usr/local/bin", "/usr/bin", "/bin"};

// The login shell named by `shell_var` (the SHELL variable) when it is absolute and an executable
// file; then bash, zsh, fish and pwsh, each at the first of `folders` that holds it executable;
// last sh at `sh_path`, always. No id comes twice.
std::vector<ShellEntry> linux_shell_list(const std::optional<std::string>& shell_var,
                                         std::span<const char* const> folders = shell_folders,
                                         const std::string& sh_path = "/bin/sh");

// The list as pty_shells answers it: {"shells": [{"id", "name", "path"}, ...]}.
Json shell_list_json(const std::vector<ShellEntry>& shells);

// True when the path's metadata can be read, links followed (a folder counts too).
bool path_exists(const std::string& path);

}  // namespace orvik::terminal
