#include "file_manager/user_dirs.h"

#include "util/text.h"

namespace orvik::file_manager {
namespace {

// The quoted value after `key=`, escapes undone; none when the line is not that key's.
std::optional<std::string> quoted_value(std::string_view line, std::string_view key) {
  line = trim(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = trim(line.substr(key.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trim(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value.push_back(line[i]);
  }
  return std::nullopt;
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

std::optional<std::string> resolved(const std::string& value, std::string_view home) {
  std::string folder;
  if (value == "$HOME" || value.starts_with("$HOME/"))
    folder = std::string(home) + value.substr(5);
  else if (value.starts_with('/'))
    folder = value;
  else
    return std::nullopt;
  if (without_trailing_slashes(folder) == without_trailing_slashes(home)) return std::string();
  return folder;
}

}  // namespace

std::optional<std::string> user_dir_value(std::string_view file, std::string_view name,
                                          std::string_view home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::optional<std::string> found;
  while (!file.empty()) {
    const std::size_t end = file.find('\n');
    const std::string_view line = file.substr(0, end);
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    if (trim(line).starts_with('#')) continue;
    if (auto value = quoted_value(line, key)) found = resolved(*value, home);
  }
  return found;
}

}  // namespace orvik::file_manager
