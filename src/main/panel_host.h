// The one test of an address that the shell may open as one of its own pages.
#pragma once

#include "util/url.h"

namespace orvik::shell {

// https, with a host equal to the panel address's host as the parser normalises both; the
// port and any user part are not compared.
inline bool is_panel_host_url(const Url& url, const Url& panel) {
  return url.scheme == "https" && url.host.has_value() && url.host == panel.host;
}

}  // namespace orvik::shell
