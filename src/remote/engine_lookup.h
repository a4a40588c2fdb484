// Where the remote-desktop engine is installed.
//
// Candidates, in order; the first that exists and is not a folder (links followed) wins:
//   <own folder>/engine/orvikremotedesktop.exe
//   $ProgramFiles/OrvikRemoteDesktop/OrvikRemoteDesktop.exe, then .../orvikremotedesktop.exe
//   $ProgramW6432/OrvikRemoteDesktop/OrvikRemoteDesktop.exe, then .../orvikremotedesktop.exe
// A variable that is unset, not UTF-8, empty or not an absolute path gives no candidate: a
// relative one would find a file in whatever the working folder is, and it is run elevated.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace orvik::remote {

// The candidates from `own_folder` and the environment as it is now, in order.
std::vector<std::filesystem::path> remote_engine_candidates(
    const std::optional<std::filesystem::path>& own_folder);

std::optional<std::filesystem::path> find_remote_engine(
    const std::optional<std::filesystem::path>& own_folder);

}  // namespace orvik::remote
