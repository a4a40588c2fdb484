#include "terminal/utf8_split.h"

#include <string_view>

#include "util/text.h"

namespace orvik::terminal {
namespace {

bool is_lead_byte(unsigned char byte) { return byte >= 0xC2 && byte <= 0xF4; }

// How many bytes at the end of `bytes` begin a sequence correctly but are cut off: the last
// lead byte among the final three, when everything from it on is one unfinished sequence.
std::size_t cut_off_tail(std::string_view bytes) {
  for (std::size_t left = 1; left <= 3 && left <= bytes.size(); ++left) {
    const std::string_view tail = bytes.substr(bytes.size() - left);
    if (!is_lead_byte(static_cast<unsigned char>(tail.front()))) continue;
    const Utf8Char first = read_utf8_char(tail);
    return !first.valid && first.size == left ? left : 0;
  }
  return 0;
}

}  // namespace

std::string take_complete_text(std::string& pending) {
  const std::size_t keep = cut_off_tail(pending);
  std::string text = decode_utf8_lossy(std::string_view(pending).substr(0, pending.size() - keep));
  pending.erase(0, pending.size() - keep);
  return text;
}

}  // namespace orvik::terminal
