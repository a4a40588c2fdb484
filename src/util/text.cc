/*
 * Reads UTF-8 one character at a time and builds lossy decoding, validation, splitting and
 * lower-casing on that reader. read_utf8_char reports a size of at least 1 whether the bytes are
 * valid or not, so the loops that step by it always move on. It reads the first byte unchecked,
 * which is why those loops test for the end first. trim works differently: it matches the known
 * white-space forms at both ends of the text.
 */
#include "util/text.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace orvik {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Well-formed UTF-8 by lead byte: how many continuation bytes follow and the range allowed for the
// first of them, which rules out overlong forms, surrogates and values past U+10FFFF.
struct LeadByte {
  unsigned char first, last;
  int continuations;
  unsigned char second_min, second_max;
};
constexpr std::array<LeadByte, 8> lead_bytes{{
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
}};

// Null means the byte cannot begin a multi-byte character: a stray continuation byte, or a lead
// that no well-formed sequence uses.
const LeadByte* find_lead(unsigned char byte) {
  for (const LeadByte& lead : lead_bytes)
    if (byte >= lead.first && byte <= lead.last) return &lead;
  return nullptr;
}

// The UTF-8 forms of the Unicode White_Space characters beyond ASCII.
constexpr std::array<std::string_view, 19> wide_spaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_ascii_space(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

enum class End { front, back };

// The size of the white-space character at that end of `text`, or 0.
std::size_t space_at(std::string_view text, End end) {
  // front() and back() need at least one byte; the 0 also ends trim's loops.
  if (text.empty()) return 0;
  if (is_ascii_space(end == End::front ? text.front() : text.back())) return 1;
  for (std::string_view space : wide_spaces)
    if (end == End::front ? text.starts_with(space) : text.ends_with(space)) return space.size();
  return 0;
}

}  // namespace

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // Four bits go in the lead byte and six in each of the two that follow: U+20AC becomes E2 82
    // AC.
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

Utf8Char read_utf8_char(std::string_view bytes) {
  auto lead_byte = static_cast<unsigned char>(bytes[0]);
  if (lead_byte < 0x80) return {lead_byte, 1, true};
  const LeadByte* lead = find_lead(lead_byte);
  if (!lead) return {replacement_character, 1, false};
  // The mask keeps the lead byte's payload: with two continuations it is 0x0F, so E2 leaves 2.
  char32_t code_point = lead_byte & (0x3F >> lead->continuations);
  for (int i = 1; i <= lead->continuations; ++i) {
    std::size_t at = static_cast<std::size_t>(i);
    // Only the first continuation byte has a narrowed range: ED A0, the start of a surrogate,
    // fails here with size 1.
    unsigned char min = i == 1 ? lead->second_min : 0x80;
    unsigned char max = i == 1 ? lead->second_max : 0xBF;
    // `at` is also the number of bytes accepted so far, so E2 82 at the end of the text is one
    // invalid sequence of size 2. A byte that does not fit is left out of the size: after E2 41
    // the caller goes on at 41 and reads "A".
    if (at >= bytes.size()) return {replacement_character, at, false};
    auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < min || byte > max) return {replacement_character, at, false};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, static_cast<std::size_t>(lead->continuations) + 1, true};
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  // A first estimate only, as one invalid byte becomes the three bytes of U+FFFD.
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    Utf8Char next = read_utf8_char(bytes);
    if (next.valid)
      text.append(bytes.substr(0, next.size));
    else
      append_utf8(text, replacement_character);
    bytes.remove_prefix(next.size);
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    Utf8Char next = read_utf8_char(bytes);
    if (!next.valid) return false;
    bytes.remove_prefix(next.size);
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (std::size_t size = space_at(text, End::front)) text.remove_prefix(size);
  while (std::size_t size = space_at(text, End::back)) text.remove_suffix(size);
  return text;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = read_utf8_char(text.substr(i)).size;
    // Trimming a single character leaves nothing exactly when it is white space, which keeps this
    // in step with trim.
    if (trim(text.substr(i, size)).empty()) {
      // Adjacent blanks add no empty piece: in "a", two spaces, "b", the first blank adds "a" and
      // moves start to 2, and at the second i equals start.
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + size;
    }
    i += size;
  }
  // The last piece has no blank after it to add it in the loop.
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  // A cut-off sequence such as E2 82 is stepped over whole and counts once.
  for (std::size_t seen = 0; end < text.size() && seen < count; ++seen)
    end += read_utf8_char(text.substr(end)).size;
  return text.substr(0, end);
}

std::string unicode_lowercase(std::string_view text) {
  std::string out;
  append_unicode_lowercase(out, text);
  return out;
}

// `text` must not view `out`, whose buffer may move when it grows.
void append_unicode_lowercase(std::string& out, std::string_view text) {
  // The result can still be longer: U+0130 takes two bytes and its mapping three.
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A run of ASCII is copied whole and lower-cased where it lies.
    const std::size_t run = std::find_if(text.begin() + i, text.end(),
                                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
                            text.begin() - i;
    if (run > 0) {
      // An index, not an iterator, because the append may move the buffer.
      const std::size_t at = out.size();
      out.append(text.substr(i, run));
      for (auto c = out.begin() + at; c != out.end(); ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + ('a' - 'A'));
      i += run;
      continue;
    }
    const Utf8Char c = read_utf8_char(text.substr(i));
    if (!c.valid) {
      // Copied rather than replaced, so unlike decode_utf8_lossy this loses no bytes.
      out.append(text.substr(i, c.size));
    } else if (c.code_point == U'\u0130') {
      // The one character whose full lower-case mapping is two characters.
      append_utf8(out, U'i');
      append_utf8(out, U'\u0307');
    } else {
      append_utf8(out, static_cast<char32_t>(g_unichar_tolower(c.code_point)));
    }
    i += c.size;
  }
}

}  // namespace orvik
