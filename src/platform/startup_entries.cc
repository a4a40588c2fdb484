#include "platform/startup_entries.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/environment.h"
#include "platform/system_info/users.h"
#include "util/text.h"

namespace orvik::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view entry_suffix = ".desktop";

std::optional<fs::path> absolute_folder(std::string_view value) {
  if (value.empty() || value.front() != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> user_config_folder() {
  if (auto folder = absolute_folder(env_var("XDG_CONFIG_HOME").value_or(""))) return folder;
  if (auto home = absolute_folder(env_var("HOME").value_or(""))) return *home / ".config";
  return std::nullopt;
}

std::vector<fs::path> system_config_folders() {
  std::string dirs = env_var("XDG_CONFIG_DIRS").value_or("");
  if (dirs.empty()) dirs = "/etc/xdg";
  std::vector<fs::path> folders;
  std::string_view rest = dirs;
  while (true) {
    const std::size_t colon = rest.find(':');
    if (auto folder = absolute_folder(rest.substr(0, colon))) folders.push_back(*folder);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::string login_name() {
  const uid_t uid = ::geteuid();
  return decode_utf8_lossy(system_info::login_name_of(uid).value_or(std::to_string(uid)));
}

std::vector<std::string> entry_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.ends_with(entry_suffix)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void add_folder(const fs::path& autostart, const std::string& user, std::set<std::string>& claimed,
                Json& items) {
  for (const std::string& name : entry_names(autostart)) {
    if (claimed.contains(name)) continue;
    const auto entry = load_desktop_entry(autostart / name);
    if (!entry) continue;
    claimed.insert(name);
    if (entry->boolean("Hidden") || entry->string("Type") != "Application") continue;
    std::string title = entry->text("Name");
    if (title.empty()) title = decode_utf8_lossy(name.substr(0, name.size() - entry_suffix.size()));
    items.push_back({{"Name", title},
                     {"Command", entry->text("Exec")},
                     {"Location", decode_utf8_lossy(autostart.string())},
                     {"User", user}});
  }
}

}  // namespace

Json list_startup_entries() {
  Json items = Json::array();
  std::set<std::string> claimed;
  if (auto folder = user_config_folder()) add_folder(*folder / "autostart", login_name(), claimed, items);
  for (const fs::path& folder : system_config_folders())
    add_folder(folder / "autostart", "All Users", claimed, items);
  return items;
}

}  // namespace orvik::platform
