// Installing a verified AppImage for the user, the way AppImages are kept on a desktop: the file
// in "$HOME/Applications", a desktop entry for it in the user's applications folder.
//
//   $HOME/Applications/Tool.AppImage                     mode 0755; the folder made 0755 if missing
//   $XDG_DATA_HOME/applications/orvik-Tool.desktop        Type Application, Name the file's stem,
//                                                         Exec its path, X-Orvik-Version the version
//                                                         when the page gave one
//
// The entry's ID carries the product word, so the installed list shows it and launch opens it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "util/result.h"

namespace orvik::sendal {

// Puts the AppImage `verified` (checked, in a private folder) in the user's Applications folder
// under its own name and writes its desktop entry; gives the installed file. The file of an
// earlier install of that name (the one our entry names) is replaced at once, never part-way;
// anyone else's file at the name is left alone and fails with "another program's file stands at
// {path}". Other failures are the operating system's text; the installed file is then not left
// half-written.
Result<std::filesystem::path> install_appimage(const std::filesystem::path& verified,
                                               const std::optional<std::string>& version);

}  // namespace orvik::sendal
