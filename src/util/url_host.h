// Hosts of addresses in the form the web view gives them (internal to url.cc).
#pragma once

#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::url_detail {

// The host of an address with a special scheme (http, https, ws, wss, ftp, file), as the parser
// decoded it: an IPv6 literal (no brackets) in its shortest form and in brackets, a host that
// ends in a number read as IPv4 in any of the numeric forms browsers take ("0x7f.1" is
// "127.0.0.1"), any other name lower-cased; a name holding a character no host may hold is refused.
Result<std::string> normalize_special_host(std::string_view host);

// The host of an address with any other scheme: kept as written, refused where it holds a
// character no host may hold. IPv6 literals as above.
Result<std::string> normalize_opaque_host(std::string_view host);

}  // namespace orvik::url_detail
