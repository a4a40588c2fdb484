// From a finished download to a file that is safe to start.
//
// A begin with the same name can truncate and refill the download file after it was checked,
// and some routes open the file only after the install command has answered. So the checks
// measure the download through one descriptor, copy exactly the measured bytes into a fresh
// private folder beside it, and verify that copy: the copy is what gets started.
#pragma once

#include <filesystem>
#include <optional>

#include "sendal/download_slot.h"
#include "sendal/installer_keys.h"
#include "sendal/installer_name.h"
#include "util/result.h"

namespace orvik::sendal {

struct CheckedInstaller {
  std::filesystem::path download;  // the slot's file, left as it was
  std::filesystem::path copy;      // the verified copy, under the download's own name
  InstallerKind kind;
};

// The completeness checks, then the copy and its signature check:
//   "incomplete download": the file cannot be read, is not a regular file (a link is not
//                          followed), is empty, or its size is not `written`;
//   "size mismatch":       `total` was given and is not `written`;
//   the signature check's refusal; or the operating system's text when the copy fails.
// An ".appimage" copy that passed gets its owner's execute bit. A copy that fails is removed;
// the download itself is never touched.
Result<CheckedInstaller> check_downloaded_installer(const DownloadSnapshot& download,
                                                    const InstallerKeys& keys);

}  // namespace orvik::sendal
