// The private folders that downloads land in, under the user's temporary folder.
//
// Another local user can plant a folder or a link at a fixed name in a shared temporary folder;
// a download folder is therefore always a real folder of our own with mode 0700.
#pragma once

#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace orvik::sendal {

// `name` directly under the temporary folder, created with its missing parents. A folder of our
// own that exists is tightened to 0700; a link, anything not a folder, or a folder owned by
// someone else fails with "download folder is not private". Other failures are the operating
// system's text.
Result<std::filesystem::path> private_download_folder(std::string_view name);

// A fresh folder, mode 0700, inside `parent`, named `prefix` and six random characters.
Result<std::filesystem::path> fresh_private_subfolder(const std::filesystem::path& parent,
                                                      std::string_view prefix);

// The folders beside a download that an install moves or copies it into for checking and
// starting: this prefix and six random characters.
inline constexpr std::string_view install_folder_prefix = "install-";

// Removes the install folders an earlier run left in the download folders "orvik-update" and
// "orvik-sendal": the copies it verified and started, and what it took aside. Anything else,
// and anything that is not a real folder of our own, is left alone.
void remove_earlier_install_folders();

}  // namespace orvik::sendal
