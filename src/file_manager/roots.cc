#include "file_manager/roots.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "file_manager/user_dirs.h"
#include "platform/environment.h"
#include "platform/mounts.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {
namespace {

struct Place {
  const char* id;
  const char* user_dirs_name;
  const char* folder_name;
};

constexpr Place known_places[] = {
    {"desktop", "DESKTOP", "Desktop"},
    {"documents", "DOCUMENTS", "Documents"},
    {"downloads", "DOWNLOAD", "Downloads"},
    {"pictures", "PICTURES", "Pictures"},
    {"music", "MUSIC", "Music"},
    {"videos", "VIDEOS", "Videos"},
};

std::string home_folder() {
  auto home = platform::env_var("HOME");
  return home && is_valid_utf8(*home) ? *home : std::string();
}

// user-dirs.dirs, or "" when there is none or no home to resolve it against.
std::string user_dirs_file(const std::string& home) {
  if (home.empty()) return {};
  const auto config = platform::env_var("XDG_CONFIG_HOME");
  const std::string folder = config && config->starts_with('/') ? *config : home + "/.config";
  std::ifstream in(folder + "/user-dirs.dirs", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_existing_folder(const std::string& path) {
  struct stat target;
  return ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

Json root_places() {
  const std::string home = home_folder();
  const std::string user_dirs = user_dirs_file(home);
  Json places = Json::array({{{"id", "home"}, {"path", home}}});
  for (const Place& place : known_places) {
    const auto recorded = user_dir_value(user_dirs, place.user_dirs_name, home);
    if (recorded && recorded->empty()) continue;
    const std::string candidate = recorded ? *recorded : join_path(posix_path_rules, home, place.folder_name);
    if (is_existing_folder(candidate))
      places.push_back({{"id", place.id}, {"path", decode_utf8_lossy(candidate)}});
  }
  return places;
}

Json root_drives(const std::filesystem::path& mountinfo, std::span<const std::string_view> folders) {
  Json drives = Json::array({{{"name", "/"}, {"path", "/"}}});
  std::set<std::string> seen;
  for (const platform::MountEntry& mount : platform::read_mounts(mountinfo)) {
    const std::string& point = mount.mount_point;
    const bool below = std::ranges::any_of(folders, [&](std::string_view folder) {
      return point.starts_with(folder) && point.size() > folder.size();
    });
    struct stat metadata;
    if (!below || seen.contains(point) || ::stat(point.c_str(), &metadata) != 0) continue;
    seen.insert(point);
    const std::string text = decode_utf8_lossy(point);
    drives.push_back({{"name", text}, {"path", text}});
  }
  return drives;
}

Json fm_roots() { return Json{{"drives", root_drives()}, {"places", root_places()}, {"sep", "/"}}; }

}  // namespace orvik::file_manager
