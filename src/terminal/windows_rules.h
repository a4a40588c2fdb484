// The family's rules on Windows, where the shells are Windows programs started inside a pseudo
// console. Nothing here runs on Linux; the rules stay as tested pure functions so that the
// Windows build shares them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminal/shells.h"

namespace orvik::terminal {

using PathTest = std::function<bool(const std::string&)>;

// PowerShell (when present), PowerShell 7 or else 6 (when present), the command prompt (always),
// WSL and Git's bash (when present). `system_root` is SystemRoot, "C:\Windows" when unset; a path
// is the folder's text followed directly by its suffix.
std::vector<ShellEntry> windows_shell_list(const std::optional<std::string>& system_root,
                                           const PathTest& path_exists);

// The program a command starts: for each folder of `path` (split at ";") in order, `text` joined
// to it (an absolute text stays itself), tried as it is and then with each extension of `pathext`
// (".EXE" when unset) in place of its own; the first candidate that exists. `text` itself when
// `path` is unset or nothing exists.
std::string windows_program_path(const std::string& text, const std::optional<std::string>& path,
                                 const std::optional<std::string>& pathext, const PathTest& exists);

struct RegistryValue {
  enum class Kind { string, expandable, multi_string, other };
  std::string name;
  Kind kind = Kind::string;
  std::string data;  // as stored, trailing NULs included
};

using Variables = std::vector<std::pair<std::string, std::string>>;

// A new command's base environment: `own`, then the machine's values except "username", then the
// user's, each replacing its namesake (names compared without case), except that the user's
// "path" is appended to the PATH so far after one ";". Plain and multi-string values lose their
// trailing NULs; expandable ones have %NAME% expanded against `own` (an unknown name stays as
// written); other kinds are skipped.
Variables windows_base_environment(const Variables& own, const std::vector<RegistryValue>& machine_values,
                                   const std::vector<RegistryValue>& user_values);

}  // namespace orvik::terminal
