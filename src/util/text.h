// Text that external programs print, and UTF-8 read one character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Appends the UTF-8 form of `code_point` (a Unicode scalar value) to `out`.
void append_utf8(std::string& out, char32_t code_point);

// The pieces of `text` between runs of white space (trim's definition), none empty.
std::vector<std::string_view> split_white_space(std::string_view text);

// The first `count` characters of `text`, or all of it when it is shorter; a byte that is not
// UTF-8 counts as one character.
std::string_view first_code_points(std::string_view text, std::size_t count);

// `text` with every character replaced by its full Unicode lower-case mapping, one character at a
// time: no locale and no context (so no final-sigma rule, and U+0130 gives "i" and U+0307 in
// every locale). Bytes that are not UTF-8 are kept as they are.
std::string unicode_lowercase(std::string_view text);
// The same appended to `out`.
void append_unicode_lowercase(std::string& out, std::string_view text);

}  // namespace orvik
