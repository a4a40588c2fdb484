// How the update installer is started, by the kind its file name says.
//
//   ".exe", ".msi"   cmd /C start "" <file> /S /UPDATE /R
//   ".appimage"      the file itself, no arguments
//   anything else    xdg-open <file>
//
// Standard output and error go to the null device, standard input is inherited; nothing waits
// for the installer or keeps a handle to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace orvik::sendal {

struct InstallerCommand {
  std::string program;
  std::vector<std::string> args;
};

InstallerCommand update_installer_command(const std::filesystem::path& file);

// Starts the command; "Failed to start installer: " and the system's text when it cannot.
Status start_update_installer(const std::filesystem::path& file);
// The same for a command of its own, such as an AppImage whatever its name.
Status start_installer_command(const InstallerCommand& command);

}  // namespace orvik::sendal
