#include "platform/mounts.h"

#include <sys/sysmacros.h>

#include <charconv>
#include <fstream>

namespace orvik::platform {

namespace {

std::vector<std::string_view> split_at_spaces(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

template <class Number>
bool read_number(std::string_view text, Number& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::string decode_octal_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && is_octal(text[i + 1]) && is_octal(text[i + 2]) &&
        is_octal(text[i + 3])) {
      out.push_back(
          static_cast<char>((text[i + 1] - '0') << 6 | (text[i + 2] - '0') << 3 | (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
  // id parent major:minor root mount-point options [optional fields...] - type source super-options
  const std::vector<std::string_view> fields = split_at_spaces(line);
  if (fields.size() < 10) return std::nullopt;
  std::size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 2 >= fields.size()) return std::nullopt;

  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  unsigned major_number = 0, minor_number = 0;
  if (colon == std::string_view::npos || !read_number(device.substr(0, colon), major_number) ||
      !read_number(device.substr(colon + 1), minor_number))
    return std::nullopt;

  return MountEntry{
      .device = makedev(major_number, minor_number),
      .root = decode_octal_escapes(fields[3]),
      .mount_point = decode_octal_escapes(fields[4]),
      .fs_type = std::string(fields[separator + 1]),
      .source = decode_octal_escapes(fields[separator + 2]),
  };
}

std::vector<MountEntry> read_mounts(const std::filesystem::path& mountinfo) {
  std::vector<MountEntry> mounts;
  std::ifstream in(mountinfo);
  for (std::string line; std::getline(in, line);)
    if (auto entry = parse_mountinfo_line(line)) mounts.push_back(std::move(*entry));
  return mounts;
}

}  // namespace orvik::platform
