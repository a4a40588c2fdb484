// How a path's text splits into components, by one of two rule sets. Nothing here touches the
// file system: ".." is a name like any other and links are not followed.
//
// windows_path_rules: "\" and "/" both separate, a drive ("C:") or a share ("\\server\share")
// leads the path, drive letters compare without case, "\" joins.
// posix_path_rules: only "/" separates and "/" is the root; "/" joins.
// Under both, repeated separators and "." components are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvik {

struct PathRules {
  std::string_view separators;  // every byte that separates components
  char joiner;                  // put between a folder and a name
  bool windows_prefixes;        // drives and shares lead a path
};

inline constexpr PathRules windows_path_rules{"\\/", '\\', true};
inline constexpr PathRules posix_path_rules{"/", '/', false};

// The last component when it is a name: none for a path of no components ("", "/", ".", "C:\")
// and for one whose last component is "..".
std::optional<std::string_view> final_name(const PathRules& rules, std::string_view path);

// The text of `path` cut after the component before the last: "/a//b" gives "/a", "/x" "/",
// "C:\Users" "C:\", "x" "". None when the path has no component after its root or prefix
// ("/", "", "C:\", "\\server\share\").
std::optional<std::string> parent_path(const PathRules& rules, std::string_view path);

// `folder` and `name` with the joiner between them, unless the folder is empty, already ends in
// a separator, or (Windows) is a bare drive such as "C:".
std::string join_path(const PathRules& rules, std::string_view folder, std::string_view name);

// Whether `path` is `base` or lies below it, component by component: the roots and prefixes
// match (a drive letter without case) and `base`'s components lead `path`'s, exactly.
bool is_at_or_below(const PathRules& rules, std::string_view path, std::string_view base);

}  // namespace orvik
