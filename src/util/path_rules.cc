/*
 * Takes a path apart into a prefix, a root flag and a list of byte ranges, and works out names,
 * parents and containment from them. split does this for final_name, parent_path and
 * is_at_or_below, while join_path looks only at the folder's text. The ranges index the string
 * that was split, so text_of must be given that same string. The view final_name returns also
 * points into the caller's path and must not outlive it.
 */
#include "util/path_rules.h"

#include <vector>

namespace orvik {
namespace {

struct Component {
  std::size_t begin, end;
};

// A path taken apart: its prefix (a drive or share, Windows only), whether a root separator
// follows it, and its components other than "." in order.
struct SplitPath {
  std::string_view prefix;
  bool rooted = false;
  std::size_t root_end = 0;  // where the prefix and the root separator end
  std::vector<Component> components;
};

bool is_separator(const PathRules& rules, char c) {
  return rules.separators.find(c) != std::string_view::npos;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:", or "\\server\share" (each part at least one byte), or nothing.
std::size_t windows_prefix_length(const PathRules& rules, std::string_view path) {
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return 2;
  if (path.size() < 3 || !is_separator(rules, path[0]) || !is_separator(rules, path[1])) return 0;
  auto name_end = [&](std::size_t from) {
    while (from < path.size() && !is_separator(rules, path[from])) ++from;
    return from;
  };
  const std::size_t server_end = name_end(2);
  // A server with no share after it is no prefix: "\\server" is then split as a root and the
  // component "server".
  if (server_end == 2 || server_end == path.size()) return 0;
  const std::size_t share_end = name_end(server_end + 1);
  // In "\\a\b\c" the server ends at 3 and the share at 5, so the prefix is "\\a\b".
  return share_end == server_end + 1 ? 0 : share_end;
}

SplitPath split(const PathRules& rules, std::string_view path) {
  SplitPath split;
  std::size_t at = rules.windows_prefixes ? windows_prefix_length(rules, path) : 0;
  split.prefix = path.substr(0, at);
  // One separator makes the root and the loop below skips any others: "C:\Users" has prefix "C:",
  // root_end 3 and the range 3 to 8, while "C:Users" is not rooted.
  if (at < path.size() && is_separator(rules, path[at])) {
    split.rooted = true;
    ++at;
  }
  split.root_end = at;
  while (at < path.size()) {
    if (is_separator(rules, path[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < path.size() && !is_separator(rules, path[end])) ++end;
    if (path.substr(at, end - at) != ".") split.components.push_back({at, end});
    at = end;
  }
  return split;
}

std::string_view text_of(std::string_view path, const Component& c) {
  return path.substr(c.begin, c.end - c.begin);
}

bool same_prefix(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only a drive ("C:") compares without case; a share compares exactly.
  if (a.size() == 2 && a[1] == ':') return (a[0] | 0x20) == (b[0] | 0x20) && b[1] == ':';
  return a == b;
}

}  // namespace

std::optional<std::string_view> final_name(const PathRules& rules, std::string_view path) {
  const SplitPath parts = split(rules, path);
  if (parts.components.empty()) return std::nullopt;
  const std::string_view last = text_of(path, parts.components.back());
  if (last == "..") return std::nullopt;
  return last;
}

std::optional<std::string> parent_path(const PathRules& rules, std::string_view path) {
  const SplitPath parts = split(rules, path);
  const std::size_t count = parts.components.size();
  if (count == 0) return std::nullopt;
  if (count == 1) return std::string(path.substr(0, parts.root_end));
  return std::string(path.substr(0, parts.components[count - 2].end));
}

std::string join_path(const PathRules& rules, std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // "C:" with "x" gives "C:x"; a joiner here would make the path rooted.
  const bool bare_drive =
      rules.windows_prefixes && folder.size() == 2 && windows_prefix_length(rules, folder) == 2;
  if (!folder.empty() && !is_separator(rules, folder.back()) && !bare_drive) joined.push_back(rules.joiner);
  joined.append(name);
  return joined;
}

bool is_at_or_below(const PathRules& rules, std::string_view path, std::string_view base) {
  const SplitPath p = split(rules, path);
  const SplitPath b = split(rules, base);
  if (!same_prefix(p.prefix, b.prefix) || p.rooted != b.rooted) return false;
  // Keeps p.components[i] in range below; equal counts pass, since a path is at or below itself.
  if (p.components.size() < b.components.size()) return false;
  for (std::size_t i = 0; i < b.components.size(); ++i) {
    // Whole components are compared, so "/ab" is not below "/a".
    if (text_of(path, p.components[i]) != text_of(base, b.components[i])) return false;
  }
  return true;
}

}  // namespace orvik
