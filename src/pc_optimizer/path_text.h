// The texts of junk paths. Paths are bytes; the page gets them as text with U+FFFD for bytes that
// are not UTF-8 (decode_utf8_lossy).
#pragma once

#include <string>
#include <string_view>

namespace orvik::pc_optimizer {

inline constexpr char system_separator = '/';

// `folder` and `name` joined by `separator`, with none added when `folder` already ends in one
// ('/' counts as one for every separator, as Windows reads it): "C:\Users\a/.cache" and "foo"
// with '\' give "C:\Users\a/.cache\foo"; "/var/log/" and "a.log" give "/var/log/a.log".
std::string join_path_text(std::string_view folder, std::string_view name, char separator = system_separator);

}  // namespace orvik::pc_optimizer
