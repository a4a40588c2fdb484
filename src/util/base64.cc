#include "util/base64.h"

#include <array>

namespace orvik {

namespace {

constexpr std::int8_t skipped = -1;
constexpr std::int8_t end_mark = -2;
constexpr std::int8_t refused = -3;

// Each byte's 6-bit value, or what the decoder does with it.
constexpr std::array<std::int8_t, 256> base64_table = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(refused);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  for (unsigned char blank : {'\t', '\n', '\r', ' '}) table[blank] = skipped;
  table['='] = end_mark;
  return table;
}();

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (unsigned char byte : text) {
    std::int8_t value = base64_table[byte];
    if (value == skipped) continue;
    if (value == end_mark) break;
    if (value == refused) return fail("bad base64");
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  return bytes;
}

}  // namespace orvik
