// Reading the small text files of /proc and /sys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::platform::system_info {

// The whole file, or none when it cannot be opened or read.
std::optional<std::string> read_small_file(const std::filesystem::path& file);

// The file's first unsigned decimal number (leading white space allowed), or none.
std::optional<std::uint64_t> read_number_file(const std::filesystem::path& file);

// The unsigned decimal number at the start of `text` (after blanks), or none.
std::optional<std::uint64_t> leading_number(std::string_view text);

// `path` (absolute, such as "/proc/stat") under `root`; `root` "" is the running system.
std::filesystem::path under(const std::filesystem::path& root, std::string_view path);

}  // namespace orvik::platform::system_info
