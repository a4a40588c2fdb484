#include "remote/engine_lookup.h"

#include <array>
#include <string_view>
#include <system_error>

#include "platform/environment.h"
#include "util/text.h"

namespace orvik::remote {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> program_folder_variables{"ProgramFiles", "ProgramW6432"};
constexpr std::string_view engine_folder = "OrvikRemoteDesktop";
constexpr std::array<std::string_view, 2> engine_names{"OrvikRemoteDesktop.exe", "orvikremotedesktop.exe"};

}  // namespace

std::vector<fs::path> remote_engine_candidates(const std::optional<fs::path>& own_folder) {
  std::vector<fs::path> candidates;
  if (own_folder && own_folder->is_absolute())
    candidates.push_back(*own_folder / "engine" / "orvikremotedesktop.exe");
  for (std::string_view variable : program_folder_variables) {
    const auto value = platform::env_var(variable);
    if (!value || !is_valid_utf8(*value)) continue;
    const fs::path folder(*value);
    if (!folder.is_absolute()) continue;
    for (std::string_view name : engine_names) candidates.push_back(folder / engine_folder / name);
  }
  return candidates;
}

std::optional<fs::path> find_remote_engine(const std::optional<fs::path>& own_folder) {
  for (const fs::path& candidate : remote_engine_candidates(own_folder)) {
    std::error_code error;
    const auto status = fs::status(candidate, error);
    if (!error && fs::exists(status) && !fs::is_directory(status)) return candidate;
  }
  return std::nullopt;
}

}  // namespace orvik::remote
