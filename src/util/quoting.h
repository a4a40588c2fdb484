// Values written into page scripts and HTML.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// A double-quoted script string literal that evaluates to exactly `text`. Backslash and double
// quote get a backslash; tab, CR and LF are written \t \r \n; NUL is \0, or \x00 where a digit
// follows (so that it cannot read as an octal escape); every other non-printable character and
// every combining mark is \u{hex}; everything else, the single quote and printable non-ASCII
// included, stays as written. Bytes that are not UTF-8 count as U+FFFD.
std::string quote_script_string(std::string_view text);

// `text` escaped for HTML text: "&" to "&amp;" (first, so the references added later stay as
// they are), "<" to "&lt;", ">" to "&gt;" and the double quote to "&quot;"; apostrophes stay.
std::string escape_html(std::string_view text);

// The offline page's retry address as a double-quoted literal inside an inline script: the value
// is `address` exactly; backslash and double quote get a backslash, control characters are
// escapes, and every "<" is \u{3c}, so the text can neither end the string nor close the script
// element. "&" and every other character stay as written.
std::string quote_retry_address(std::string_view address);

}  // namespace orvik
