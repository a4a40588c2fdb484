// Remote origins that may call commands: "https://host", "https://host:port" or
// "https://*.domain". Every path, query and fragment on such an origin matches. A pattern
// without a port matches only the scheme's default port; "*." matches sub-domains of any depth
// but not the domain itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"
#include "util/url.h"

namespace orvik::config {

class OriginPattern {
 public:
  static Result<OriginPattern> parse(std::string_view pattern);

  bool matches(const Url& url) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;  // the domain after "*." for a sub-domain pattern
  bool any_subdomain_ = false;
  std::optional<std::uint16_t> port_;  // none: the default port only
};

}  // namespace orvik::config
