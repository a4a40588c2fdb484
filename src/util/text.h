// Text that external programs print, and UTF-8 read one character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvik {

// `bytes` as UTF-8, each maximal invalid sequence replaced by one U+FFFD (the way web engines and
// most languages' lossy decoders count them). NUL bytes are kept.
std::string decode_utf8_lossy(std::string_view bytes);

// `text` without leading and trailing white space: the ASCII blanks (tab, LF, VT, FF, CR, space)
// and the other Unicode White_Space characters (U+00A0, U+2003, U+3000, ...).
std::string_view trim(std::string_view text);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The first character of `bytes` (not empty): its code point and byte count, or, where the bytes
// are not well-formed, U+FFFD with `valid` false and the length of the maximal invalid sequence.
struct Utf8Char {
  char32_t code_point;
  std::size_t size;
  bool valid;
};
Utf8Char read_utf8_char(std::string_view bytes);

// The longest start of `text` that holds at most `count` characters (an invalid sequence counts
// as one), so a cut never splits a character.
std::string_view first_chars(std::string_view text, std::size_t count);

// Appends the UTF-8 form of `code_point` (a Unicode scalar value) to `out`.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace orvik
