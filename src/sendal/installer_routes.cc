#include "sendal/installer_routes.h"

#include <array>

#include "platform/process.h"
#include "sendal/installer_name.h"

namespace orvik::sendal {
namespace {

struct Route {
  InstallerKind kind;
  InstallerCommand (*command)(const std::string& file);
};

// The Windows installer's own switches for an unattended update that restarts the shell.
constexpr std::array<Route, 2> routes{{
    {InstallerKind::windows_setup,
     [](const std::string& file) {
       return InstallerCommand{"cmd", {"/C", "start", "", file, "/S", "/UPDATE", "/R"}};
     }},
    {InstallerKind::appimage,
     [](const std::string& file) {
       return InstallerCommand{file, {}};
     }},
}};

InstallerCommand open_with_desktop(const std::string& file) { return {"xdg-open", {file}}; }

}  // namespace

InstallerCommand update_installer_command(const std::filesystem::path& file) {
  const auto kind = installer_kind(file.filename().string());
  for (const Route& route : routes) {
    if (kind && route.kind == *kind) return route.command(file.string());
  }
  return open_with_desktop(file.string());
}

Status start_update_installer(const std::filesystem::path& file) {
  return start_installer_command(update_installer_command(file));
}

Status start_installer_command(const InstallerCommand& command) {
  auto started = platform::start_detached(
      command.program, command.args,
      {.out = platform::Output::discard, .err = platform::Output::discard, .in = platform::Input::inherit});
  if (!started) return fail("Failed to start installer: " + started.error());
  return ok();
}

}  // namespace orvik::sendal
