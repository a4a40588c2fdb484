#include "shared_signin/url/session_url.h"

#include "util/text.h"

namespace orvik::shared_signin {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percent_encode_component(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (unsigned char c : text) {
    if (is_unreserved(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 0x0F];
    }
  }
  return encoded;
}

std::string normalize_next_path(std::string_view address) {
  std::string_view rest = trim(address);
  if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos)
    rest.remove_prefix(scheme_end + 3);
  auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  std::string path =
      rest[start] == '/' ? std::string(rest.substr(start)) : "/" + std::string(rest.substr(start));
  std::string_view view(path);
  while (view.starts_with("//")) view.remove_prefix(1);
  return std::string(view);
}

std::string sso_session_url(std::string_view origin, std::string_view ticket, std::string_view next_path) {
  return std::string(origin) + "/api/sso/session?ticket=" + percent_encode_component(ticket) +
         "&next=" + percent_encode_component(next_path);
}

}  // namespace orvik::shared_signin
