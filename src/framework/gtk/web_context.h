// The one web context of the process: its website data under the user's data and cache folders,
// persistent cookies, the asset scheme, the web-process sandbox where it can start, no download
// of the engine's own, and (test builds only) the local test certificate.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "framework/app_config.h"
#include "framework/gtk/asset_scheme.h"

namespace orvik::framework::gtk {

// The bubblewrap program WebKit starts its web processes in when the sandbox is on.
inline constexpr char webkit_bubblewrap[] = "/usr/bin/bwrap";

// Whether `bubblewrap` can make the namespaces of WebKit's sandbox here, and if not, why.
struct SandboxProbe {
  bool can_start = false;
  std::string reason;
};
SandboxProbe probe_sandbox(const char* bubblewrap);

// A new context for `config` whose scheme hands requests to the calls scheme to `calls`, with one
// diagnostic line when the sandbox cannot start. Every download the engine starts by itself is
// cancelled with a diagnostic line naming its address. A test certificate that cannot be read is
// an internal fault.
WebKitWebContext* make_web_context(const AppConfig& config, CallsRoute calls);

}  // namespace orvik::framework::gtk
