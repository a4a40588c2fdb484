// The check every downloaded installer passes before it is started: a signature by the
// installer publisher, in the form its kind carries.
//
//   ".deb"          the debsigs origin signature           (deb_signature.h)
//   ".appimage"     the embedded AppImage signature        (appimage_signature.h)
//   ".exe", ".msi"  Authenticode, through osslsigncode     (authenticode_signature.h)
//
// A refusal reads "installer signature not verified: " and one of "no publisher configured",
// "no signature", "another signer", "does not verify" or "checker missing".
#pragma once

#include <filesystem>

#include "sendal/installer_keys.h"
#include "util/result.h"

namespace orvik::sendal {

// The kind is told by the file name's ending. The file is read as it is; callers that start it
// afterwards check a private copy (installer_handoff.h).
Status verify_installer_signature(const std::filesystem::path& file, const InstallerKeys& keys);
Status verify_installer_signature(const std::filesystem::path& file);

}  // namespace orvik::sendal
