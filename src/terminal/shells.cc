#include "terminal/shells.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/process.h"

namespace orvik::terminal {
namespace {

struct KnownShell {
  std::string_view id;
  std::string_view name;
};

// In the order they are offered; sh, which every system has, comes last.
constexpr KnownShell known_shells[] = {
    {"bash", "shell-bash"}, {"zsh", "shell-zsh"}, {"fish", "shell-fish"},
    {"pwsh", "shell-ps7"},  {"sh", "shell-sh"},
};

std::string label_of(const std::string& id) {
  for (const auto& known : known_shells) {
    if (known.id == id) return std::string(known.name);
  }
  return "shell-" + id;
}

bool executable(const std::string& path) { return platform::find_program(path).has_value(); }

}  // namespace

std::vector<ShellEntry> linux_shell_list(const std::optional<std::string>& shell_var,
                                         std::span<const char* const> folders, const std::string& sh_path) {
  std::vector<ShellEntry> shells;
  auto listed = [&](std::string_view id) {
    return std::any_of(shells.begin(), shells.end(), [&](const ShellEntry& s) { return s.id == id; });
  };
  if (shell_var && shell_var->starts_with('/') && executable(*shell_var)) {
    const std::string id = std::filesystem::path(*shell_var).filename().string();
    if (!id.empty()) shells.push_back({id, label_of(id), *shell_var});
  }
  for (const auto& known : known_shells) {
    if (listed(known.id)) continue;
    if (known.id == "sh") {
      shells.push_back({"sh", "shell-sh", sh_path});
      continue;
    }
    for (const char* folder : folders) {
      const std::string path = std::string(folder) + "/" + std::string(known.id);
      if (executable(path)) {
        shells.push_back({std::string(known.id), std::string(known.name), path});
        break;
      }
    }
  }
  return shells;
}

Json shell_list_json(const std::vector<ShellEntry>& shells) {
  Json list = Json::array();
  for (const auto& shell : shells)
    list.push_back({{"id", shell.id}, {"name", shell.name}, {"path", shell.path}});
  return {{"shells", std::move(list)}};
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

}  // namespace orvik::terminal
