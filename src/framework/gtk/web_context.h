// The one web context of the process: its website data under the user's data and cache folders,
// persistent cookies, the asset scheme, and (test builds only) the local test certificate.
#pragma once

#include <webkit2/webkit2.h>

#include "framework/app_config.h"
#include "framework/gtk/asset_scheme.h"

namespace orvik::framework::gtk {

// A new context for `config` whose scheme hands requests to the calls scheme to `calls`; a test
// certificate that cannot be read is an internal fault.
WebKitWebContext* make_web_context(const AppConfig& config, CallsRoute calls);

}  // namespace orvik::framework::gtk
