// Updating the shell where it runs from an AppImage: the update replaces the AppImage the user
// starts, rather than running once from the temporary folder and leaving the old one in place.
#pragma once

#include <filesystem>
#include <optional>

#include "util/result.h"

namespace orvik::sendal {

// The AppImage this shell runs from: APPIMAGE (set by the AppImage runtime) when it names an
// existing regular file; none otherwise.
std::optional<std::filesystem::path> running_appimage();

// Writes the verified update `copy` beside `running` and renames it over it (one folder, so the
// rename is atomic), keeping its mode with the owner's execute bit; the copy's folder goes. Gives
// `running`. Fails with "Failed to replace the AppImage: " and the operating system's text; the
// running AppImage is then as it was.
Result<std::filesystem::path> replace_running_appimage(const std::filesystem::path& copy,
                                                       const std::filesystem::path& running);

}  // namespace orvik::sendal
