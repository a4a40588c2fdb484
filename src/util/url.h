// The one URL parser of the shell.
//
// Texts that parsers read differently are refused as not parseable: any backslash, ASCII tab,
// CR, LF or other control character, and a leading or trailing space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik {

struct Url {
  std::string scheme;              // lower case
  std::string username;
  std::string password;
  std::optional<std::string> host; // lower case as the web view normalises it; none for e.g. "data:"
  std::optional<std::uint16_t> port;  // as written, none when absent or the scheme's default
  std::string path;
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  std::string normalized;          // the parser's serialised form

  // The port, or the scheme's default (443 for https, 80 for http), or none.
  std::optional<std::uint16_t> effective_port() const;
  // "scheme://host[:port]" as a page's location.origin reads.
  std::string origin() const;
};

// Parses an absolute address; the error is the parser's reason.
Result<Url> parse_url(std::string_view text);

}  // namespace orvik
