#include "main/white_space.h"

#include <utility>

namespace orvik::shell {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at text[i] and the byte just after it. An invalid sequence reads as
// its bytes one at a time, none of them white space.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text, std::size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (i + length > text.size()) return {0xFFFD, i + 1};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(byte)) return {0xFFFD, i + 1};
    c = (c << 6) | (byte & 0x3F);
  }
  return {c, i + length};
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto [c, next] = next_code_point(text, i);
    if (!is_white_space(c)) return false;
    i = next;
  }
  return true;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [c, next] = next_code_point(text, i);
    if (is_white_space(c)) {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = next;
    }
    i = next;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) i = next_code_point(text, i).second;
  return text.substr(0, i);
}

}  // namespace orvik::shell
