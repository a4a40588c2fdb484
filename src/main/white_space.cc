#include "main/white_space.h"

#include "util/text.h"

namespace orvik::shell {

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = read_utf8_char(text.substr(i)).size;
    if (trim(text.substr(i, size)).empty()) {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + size;
    }
    i += size;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size() && seen < count; ++seen)
    end += read_utf8_char(text.substr(end)).size;
  return text.substr(0, end);
}

}  // namespace orvik::shell
