/*
 * Reads a number strictly, in three stages: the sign is taken off, the special words are compared,
 * and the rest must pass is_decimal before from_chars converts it. The sign is put back at the
 * end.
 */
#include "system_monitor/gpu/parse_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "util/text.h"

namespace orvik::system_monitor {

namespace {

// Only text is lowered, so word must be given in lower case. The cast matters because tolower is
// undefined for negative char values.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// Gives the length of the run of digits starting at that position, 0 when there is none or the
// text has ended.
std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

// Whether `body` (no sign) is digits [. digits] | . digits, then an optional exponent.
bool is_decimal(std::string_view body) {
  // For "12.5e-3" the position moves to 2 after the whole part, 4 after the fraction and 7 after
  // the exponent, which is the full length.
  std::size_t at = 0;
  const std::size_t whole = digits_at(body, at);
  at += whole;
  std::size_t fraction = 0;
  if (at < body.size() && body[at] == '.') {
    ++at;
    fraction = digits_at(body, at);
    at += fraction;
  }
  // One side of the point may be empty, so "5." and ".5" pass, but "." alone does not.
  if (whole == 0 && fraction == 0) return false;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
    const std::size_t exponent = digits_at(body, at);
    if (exponent == 0) return false;
    at += exponent;
  }
  return at == body.size();
}

}  // namespace

std::optional<double> parse_number_trimmed(std::string_view text) {
  text = trim(text);
  bool negative = false;
  std::string_view body = text;
  // Removed by hand because from_chars does not accept a leading plus. A second sign is left in
  // body and fails is_decimal.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(body, "nan"))
    return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  // from_chars alone would stop quietly at the first foreign character, as in "12abc", so the
  // whole shape is checked first.
  if (!is_decimal(body)) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone then: tell a huge number from a tiny one by its exponent.
    const std::size_t e = body.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace orvik::system_monitor
