// Installing a program of the suite from the catalogue slot's finished download.
//
// How each kind is run, told by the file name's ending (ASCII case ignored):
//
//   ".exe"        cmd /C start "" /wait <file> /S                waited for; the file deleted after
//   ".msi"        cmd /C start "" /wait msiexec /i <file> /qn    waited for; the file deleted after
//   ".deb"        xdg-open <file>                                waited for; the file kept, since the
//                                                                package installer reads it after
//                                                                xdg-open has returned
//   ".appimage"   installed for the user (appimage_install.h),   started, not waited for; the
//                 then the installed file itself                 taken file goes, the installed
//                                                                one stays with its desktop entry
//
// The installer inherits the standard streams. A waited-for installer answers {"exit": code};
// one ended by a signal answers 128 plus the signal's number. A started AppImage answers
// {"exit": 0}.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sendal/catalogue/taken_download.h"
#include "sendal/installer_keys.h"
#include "sendal/installer_routes.h"
#include "util/json.h"
#include "util/result.h"

namespace orvik::sendal {

// The program and arguments that install `file`.
InstallerCommand catalogue_installer_command(const std::filesystem::path& file);

// Runs the installer of `file` (alone in a folder of its own, see taken_download.h) and waits as
// its kind says; `version`, when the page gave one, goes into an AppImage's desktop entry. Fails
// with the operating system's text when it cannot be started or waited for; the file then stays.
Result<Json> run_installer_task(const std::filesystem::path& file,
                                const std::optional<std::string>& version = {});

// The install after its first step (take_catalogue_download, where the call arrives): the taken
// download is checked for completeness ("incomplete download", the file deleted) and for its
// signature (the check's text, nothing started, the file put back where it was received), then run. Blocking
// work, for the blocking pool.
Result<Json> sendal_install_body(const TakenDownload& taken, const InstallerKeys& keys,
                                 const std::optional<std::string>& version = {});

}  // namespace orvik::sendal
