// Values written into page scripts and HTML.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// A double-quoted script string literal that evaluates to exactly `text` (valid UTF-8).
// Backslash and double quote are escaped; tab, CR, LF as \t \r \n; NUL as \x00; other
// non-printable characters and combining marks as \u{hex}; everything else unchanged.
std::string quote_script_string(std::string_view text);

// `text` escaped for HTML text (see the implementation for the exact set).
std::string escape_html(std::string_view text);

}  // namespace orvik
