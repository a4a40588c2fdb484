#include "sendal/catalogue/install_location.h"

#include <cctype>
#include <vector>

namespace orvik::sendal {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The length of the drive ("C:") or share ("\\server\share") that starts `path`, or 0.
std::size_t prefix_length(std::string_view path) {
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return 2;
  if (path.size() < 3 || !is_separator(path[0]) || !is_separator(path[1]) || is_separator(path[2])) return 0;
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !is_separator(path[at])) ++at;
    if (part == 0 && at < path.size()) ++at;
  }
  return at;
}

struct Component {
  std::size_t begin, end;
};

}  // namespace

std::optional<std::string> windows_parent_folder(std::string_view path) {
  const std::size_t prefix = prefix_length(path);
  const bool is_share = prefix > 2;
  std::size_t root_end = prefix;
  if (root_end < path.size() && is_separator(path[root_end])) ++root_end;
  const bool rooted = root_end > prefix || is_share;

  std::vector<Component> components;
  for (std::size_t at = root_end; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    // "." is a component of its own only at the very start of a relative path.
    const bool leading_dot = part == "." && components.empty() && !rooted && prefix == 0;
    if (!part.empty() && (part != "." || leading_dot)) components.push_back({at, end});
    at = end + 1;
  }
  if (components.empty()) return std::nullopt;
  if (components.size() == 1) return std::string(path.substr(0, root_end));
  return std::string(path.substr(0, components[components.size() - 2].end));
}

Json fill_install_location(Json entry) {
  if (!entry.is_object()) return entry;
  if (auto location = entry.find("location");
      location != entry.end() && location->is_string() && !location->get_ref<const std::string&>().empty()) {
    return entry;
  }
  auto icon = entry.find("icon");
  if (icon == entry.end() || !icon->is_string()) return entry;
  std::string_view path = icon->get_ref<const std::string&>();
  while (!path.empty() && path.front() == '"') path.remove_prefix(1);
  while (!path.empty() && path.back() == '"') path.remove_suffix(1);
  path = path.substr(0, path.find(','));
  if (auto folder = windows_parent_folder(path)) entry["location"] = *folder;
  return entry;
}

}  // namespace orvik::sendal
