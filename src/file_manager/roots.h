// fm_roots: where browsing can start.
//
//   places   {id, path}: "home" (HOME, "" when unset or not UTF-8) always first, then desktop,
//            documents, downloads, pictures, music, videos where they are existing folders
//   drives   {name, path}: "/", then the mounts below /media/, /run/media/ and /mnt/ that can be
//            read, each once, name and path alike
//   sep      "/"
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "util/json.h"

namespace orvik::file_manager {

Json fm_roots();

// The folders below which a mount counts as a drive.
inline constexpr std::string_view drive_folders[] = {"/media/", "/run/media/", "/mnt/"};

Json root_places();
// The drives from the mount table `mountinfo`, mounts below `folders` (each ending in "/").
Json root_drives(const std::filesystem::path& mountinfo = "/proc/self/mountinfo",
                 std::span<const std::string_view> folders = drive_folders);

}  // namespace orvik::file_manager
