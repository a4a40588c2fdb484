// The build's values that the shell's commands and set-up read. Commands take them from here,
// not from the build header, so that tests can run any edition in one process.
#pragma once

#include <optional>
#include <string>

namespace orvik::shell {

struct ShellSettings {
  std::string panel_url;      // the compiled-in address of the edition's panel page
  std::string bridge_script;  // appended to the main window's and every opened window's script
  std::string product_name;
  std::string identifier;  // the bundle identifier, e.g. "io.orvik.desktop.work"
  std::optional<std::string> publisher;
};

// The settings of this build.
ShellSettings build_shell_settings();

}  // namespace orvik::shell
