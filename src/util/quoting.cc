#include "util/quoting.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <array>

#include "util/text.h"

namespace orvik {

namespace {

struct ShortEscape {
  char32_t code_point;
  std::string_view written;
};
constexpr std::array<ShortEscape, 5> short_escapes{{
    {U'\\', "\\\\"},
    {U'"', "\\\""},
    {U'\t', "\\t"},
    {U'\r', "\\r"},
    {U'\n', "\\n"},
}};

bool starts_with_digit(std::string_view rest) {
  return !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
}

// Combining marks count as printable, so they need a test of their own; left as written, one could
// attach to the opening quote.
bool unsafe_in_script_string(char32_t code_point) {
  return !g_unichar_isprint(code_point) || g_unichar_ismark(code_point);
}

bool unsafe_in_retry_address(char32_t code_point) {
  return code_point == U'<' || g_unichar_type(code_point) == G_UNICODE_CONTROL;
}

// The one literal writer behind both quotings; they differ only in which characters they write
// as \u{hex}.
std::string quote_literal(std::string_view text, bool (*needs_unicode_escape)(char32_t)) {
  std::string literal = "\"";
  literal.reserve(text.size() + 2);
  while (!text.empty()) {
    Utf8Char next = read_utf8_char(text);
    std::string_view written = next.valid ? text.substr(0, next.size) : "\uFFFD";
    // Must come before the NUL case below, which looks at what follows: NUL then "7" gives \x007,
    // because \07 would read as an octal escape.
    text.remove_prefix(next.size);
    auto escape = std::ranges::find(short_escapes, next.code_point, &ShortEscape::code_point);
    if (escape != short_escapes.end())
      literal += escape->written;
    else if (next.code_point == 0)
      literal += starts_with_digit(text) ? "\\x00" : "\\0";
    else if (needs_unicode_escape(next.code_point))
      literal += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(next.code_point));
    else
      literal += written;
  }
  literal += '"';
  return literal;
}

struct HtmlReference {
  char character;
  std::string_view reference;
};
constexpr std::array<HtmlReference, 4> html_references{{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
}};

}  // namespace

std::string quote_script_string(std::string_view text) {
  return quote_literal(text, unsafe_in_script_string);
}

std::string quote_retry_address(std::string_view address) {
  return quote_literal(address, unsafe_in_retry_address);
}

// One pass writes the same text as replacing "&" first and the others after it.
std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Going byte by byte is enough: the four characters are ASCII, and no byte of a longer UTF-8
  // character equals an ASCII one.
  for (char character : text) {
    auto match = std::ranges::find(html_references, character, &HtmlReference::character);
    if (match != html_references.end())
      escaped += match->reference;
    else
      escaped += character;
  }
  return escaped;
}

}  // namespace orvik
