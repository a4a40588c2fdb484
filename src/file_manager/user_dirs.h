// The user's named folders as xdg-user-dirs records them in user-dirs.dirs, read afresh at each
// call (GLib's reader keeps its first answer for the life of the process).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvik::file_manager {

// What user-dirs.dirs (its text `file`) says of XDG_<name>_DIR, the last line naming it winning:
//   none         no line, or a value that is neither "$HOME/..." nor absolute
//   ""           the value is home itself: the folder is turned off
//   the folder   with "$HOME" replaced by `home` and "\" escapes undone
std::optional<std::string> user_dir_value(std::string_view file, std::string_view name,
                                          std::string_view home);

}  // namespace orvik::file_manager
