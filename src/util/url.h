// The one URL parser of the shell.
//
// Addresses are read the way the web view reads them, so that a check made here holds for the
// page the web view then loads. Texts that parsers read differently are refused as not
// parseable: any backslash, tab, CR, LF or other control character, a leading or trailing space,
// bytes that are not UTF-8, an address with an http-like scheme but no host, and a host holding a
// character no host may hold (as "https://a@b@host/" does). A relative address is refused too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik {

struct Url {
  std::string scheme;    // lower case
  std::string username;  // percent-encoded, as in `normalized`
  std::string password;
  // For http, https, ws, wss, ftp and file: lower case, IPv4 in dotted decimal, IPv6 in brackets
  // in its shortest form, other names in their ASCII (punycode) form. None for e.g. "data:".
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;    // as written; none when absent or the scheme's default
  std::string path;                     // "/" at least for http and https
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  // The serialised form a browser shows: default port left out, the characters browsers escape
  // percent-encoded, dot segments resolved. One difference: escapes of unreserved characters
  // (letters, digits, "-._~") come decoded, "%7e" as "~", which names the same resource.
  std::string normalized;

  // The port, or the scheme's default (443 for https, 80 for http), or none.
  std::optional<std::uint16_t> effective_port() const;
  // "scheme://host[:port]" as a page's location.origin reads; "null" where a browser gives an
  // opaque origin (data:, file: and other schemes without a network host).
  std::string origin() const;
};

// Parses an absolute address; the error is the reason it was refused.
Result<Url> parse_url(std::string_view text);

}  // namespace orvik
