// The names a file gets when the one it wants is taken: "report.txt", then "report (2).txt",
// "report (3).txt" ... Names are bytes; nothing here looks at the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// A final name split at its extension: the stem, and the extension without its dot (absent when
// the name has none). A name has no extension when it holds no dot, when its only dot is its first
// character (".profile"), or when it is ".."; a name ending in a dot has the empty extension.
struct NameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
NameParts split_extension(std::string_view name);

// The first and last numbers tried for a taken name.
inline constexpr unsigned first_free_number = 2;
inline constexpr unsigned last_free_number = 9999;

// `name` with " (n)" between its stem and its extension, which keeps its case:
// numbered_name("Report.LOG", 2) is "Report (2).LOG", numbered_name("archive.tar.gz", 3) is
// "archive.tar (3).gz", numbered_name("New folder", 2) is "New folder (2)".
std::string numbered_name(std::string_view name, unsigned n);

}  // namespace orvik
