// The session address that hands a ticket to the web view.
#pragma once

#include <string>
#include <string_view>

namespace orvik::shared_signin {

// Every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex); a space is "%20".
std::string percent_encode_component(std::string_view text);

// The same-origin path form of an address: scheme and host dropped, exactly one leading "/",
// query and fragment kept; "/" at least.
std::string normalize_next_path(std::string_view address);

// origin + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded next path.
std::string sso_session_url(std::string_view origin, std::string_view ticket, std::string_view next_path);

}  // namespace orvik::shared_signin
