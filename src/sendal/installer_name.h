// The names a downloaded installer may have, and what kind of installer a name says it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::sendal {

// The page's file name made safe to stand in a download folder: its last path component, with
// only ASCII letters, digits, "-", "." and "_" kept and the dots at both ends trimmed, in its
// own case. Fails with "bad installer name" (empty or over 128 bytes) or "unsupported installer
// kind" (no ".exe", ".msi", ".appimage" or ".deb" ending, in any case).
Result<std::string> clean_installer_name(std::string_view name);

enum class InstallerKind {
  windows_setup,  // ".exe" and ".msi"
  appimage,
  deb,
};

// The kind that a file name's ending names, ignoring ASCII case; none for any other ending.
std::optional<InstallerKind> installer_kind(std::string_view file_name);

}  // namespace orvik::sendal
