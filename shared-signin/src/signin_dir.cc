/*
 * Chooses the sign-in folder from the environment: ORVIK_SIGNIN_DIR as given, else a subfolder of
 * XDG_RUNTIME_DIR, else one of the temporary directory. An empty variable counts as unset.
 */
#include "shared_signin/signin_dir.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/private_dir.h"
#include "signin_locations.h"
#include "util/fnv.h"
#include "util/text.h"

namespace orvik::shared_signin {
namespace {

std::optional<std::string> non_empty_env(std::string_view name) {
  auto value = platform::env_var(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::string folder_name() {
  auto home = platform::env_var("HOME");
  std::string_view bytes = home && is_valid_utf8(*home) ? std::string_view(*home) : std::string_view();
  // The cast keeps the low 32 bits of the hash: 0x1122334455667788 ends the name in 55667788.
  return fmt::format("orvik-signin-{:08x}", static_cast<std::uint32_t>(fnv1a_64(bytes)));
}

}  // namespace

std::filesystem::path signin_dir() {
  if (auto chosen = non_empty_env("ORVIK_SIGNIN_DIR")) return *chosen;
  if (auto runtime = non_empty_env("XDG_RUNTIME_DIR")) return std::filesystem::path(*runtime) / folder_name();
  return platform::temp_dir() / folder_name();
}

bool is_shared_temp_signin_dir(const std::filesystem::path& folder) {
  // With either variable set the answer is false, even for a path inside the temporary directory.
  if (non_empty_env("ORVIK_SIGNIN_DIR") || non_empty_env("XDG_RUNTIME_DIR")) return false;
  return folder.lexically_normal() == (platform::temp_dir() / folder_name()).lexically_normal();
}

}  // namespace orvik::shared_signin
