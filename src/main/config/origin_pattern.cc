#include "main/config/origin_pattern.h"

namespace orvik::config {

Result<OriginPattern> OriginPattern::parse(std::string_view pattern) {
  OriginPattern parsed;
  parsed.text_ = pattern;
  std::string address(pattern);
  // The URL parser knows no wildcard: take the "*." off and parse the domain it leaves.
  if (auto scheme_end = address.find("://*."); scheme_end != std::string::npos) {
    parsed.any_subdomain_ = true;
    address.erase(scheme_end + 3, 2);
  }
  auto url = parse_url(address);
  if (!url) return fail("origin pattern " + parsed.text_ + ": " + url.error());
  if (!url->host || url->host->empty()) return fail("origin pattern " + parsed.text_ + " has no host");
  bool bare_origin = (url->path.empty() || url->path == "/") && !url->query && !url->fragment &&
                     url->username.empty() && url->password.empty();
  if (!bare_origin) return fail("origin pattern " + parsed.text_ + " is not an origin");
  parsed.scheme_ = url->scheme;
  parsed.host_ = *url->host;
  parsed.port_ = url->port;
  return parsed;
}

bool OriginPattern::matches(const Url& url) const {
  if (url.scheme != scheme_ || url.port != port_ || !url.host) return false;
  const std::string& host = *url.host;
  if (!any_subdomain_) return host == host_;
  // At least one label before ".<domain>".
  return host.size() > host_.size() + 1 && host.ends_with(host_) &&
         host[host.size() - host_.size() - 1] == '.';
}

}  // namespace orvik::config
