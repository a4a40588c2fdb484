#include "util/json_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "util/text.h"

namespace orvik {
namespace {

constexpr std::uint64_t every_byte(std::uint8_t byte) { return 0x0101010101010101ull * byte; }

// The high bit of each byte of `word` that needs a look: a control character, '"', '\\' or a byte
// past ASCII. A byte below another that needs a look may be marked too, never one above: the
// borrows of the subtractions carry upwards only, so the lowest mark is exact.
std::uint64_t look_marks(std::uint64_t word) {
  const std::uint64_t quote = word ^ every_byte('"'), backslash = word ^ every_byte('\\');
  const std::uint64_t marks = ((word - every_byte(0x20)) & ~word) | ((quote - every_byte(1)) & ~quote) |
                              ((backslash - every_byte(1)) & ~backslash) | word;
  return marks & every_byte(0x80);
}

// The marks of the eight bytes from `p`, the first byte's in the lowest place.
std::uint64_t look_marks_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return look_marks(word);
}

bool needs_look(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

// The first byte at or after `p` that needs a look, or `end`, eight bytes at a time.
const char* skip_plain(const char* p, const char* const end) {
  if (end - p < 8) {
    while (p != end && !needs_look(*p)) ++p;
    return p;
  }
  for (; end - p >= 8; p += 8) {
    if (const std::uint64_t marks = look_marks_at(p)) return p + std::countr_zero(marks) / 8;
  }
  if (p == end) return end;
  // The last few bytes, in the word that ends the text: the bytes before them are plain, so they
  // mark nothing.
  const auto before = static_cast<unsigned>(8 - (end - p));
  if (const std::uint64_t marks = look_marks_at(end - 8) >> (before * 8))
    return p + std::countr_zero(marks) / 8;
  return end;
}

// The escapes nlohmann writes: the short ones, and \u00XX for the other control characters.
struct Escape {
  char text[6];
  unsigned char size;
};
constexpr std::array<Escape, 0x80> escapes = [] {
  constexpr char hex[] = "0123456789abcdef";
  std::array<Escape, 0x80> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = {{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]}, 6};
  const std::pair<char, char> short_escapes[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\t', 't'},
                                                 {'\n', 'n'}, {'\f', 'f'},  {'\r', 'r'}};
  for (const auto& [c, letter] : short_escapes) table[static_cast<unsigned char>(c)] = {{'\\', letter}, 2};
  return table;
}();

}  // namespace

void JsonWriter::reserve(std::size_t bytes) {
  if (bytes > buffer_.size()) grow(bytes - used_);
}

void JsonWriter::grow(std::size_t bytes) {
  buffer_.resize(std::max({buffer_.size() * 2, used_ + bytes, std::size_t{256}}));
}

void JsonWriter::put(std::string_view text) {
  std::memcpy(room(text.size()), text.data(), text.size());
  used_ += text.size();
}

JsonText JsonWriter::finish() && {
  buffer_.resize(used_);
  used_ = 0;
  return JsonText(std::move(buffer_));
}

JsonWriter& JsonWriter::open(char bracket) {
  separate();
  put(bracket);
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  put(bracket);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::literal(std::string_view text) {
  separate();
  put(text);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  write_string(name);
  put(':');
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  write_string(text);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  // One copy of a fixed size, whichever word it is.
  std::memcpy(room(8), value ? "true\0\0\0" : "false\0\0", 8);
  used_ += value ? 4 : 5;
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  if (!std::isfinite(value)) return null();
  separate();
  // nlohmann's own shortest form (Grisu2, then its layout of exponent and ".0"), which a
  // general-purpose formatter does not repeat digit for digit.
  constexpr std::size_t most = 64;
  char* digits = room(most);
  used_ += static_cast<std::size_t>(nlohmann::detail::to_chars(digits, digits + most, value) - digits);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return null();
    case Json::value_t::boolean:
      return boolean(value.get<bool>());
    case Json::value_t::number_integer:
      return number(value.get<Json::number_integer_t>());
    case Json::value_t::number_unsigned:
      return number(value.get<Json::number_unsigned_t>());
    case Json::value_t::number_float:
      return number(value.get<double>());
    case Json::value_t::string:
      return string(value.get_ref<const std::string&>());
    case Json::value_t::array:
      begin_array();
      for (const Json& item : value) this->value(item);
      return end_array();
    case Json::value_t::object:
      begin_object();
      for (const auto& [name, item] : value.get_ref<const Json::object_t&>()) key(name).value(item);
      return end_object();
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return literal(to_json_text(value));
}

void JsonWriter::write_string(std::string_view text) {
  put('"');
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* run = p;  // the bytes from here to p go out as they are
  while ((p = skip_plain(p, end)) != end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      put({run, p});
      put({escapes[byte].text, escapes[byte].size});
      run = ++p;
      continue;
    }
    const Utf8Char character = read_utf8_char({p, static_cast<std::size_t>(end - p)});
    if (character.valid) {  // part of the run
      p += character.size;
      continue;
    }
    put({run, p});
    put("\xEF\xBF\xBD");
    run = p += character.size;
  }
  put({run, p});
  put('"');
}

}  // namespace orvik
