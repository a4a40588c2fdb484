// The one web context of the process: its website data under the user's data and cache folders,
// persistent cookies, the asset scheme, no download of the engine's own, and (test builds only)
// the local test certificate.
#pragma once

#include <webkit2/webkit2.h>

#include "framework/app_config.h"

namespace orvik::framework::gtk {

// A new context for `config`. Every download the engine starts by itself is cancelled with a
// diagnostic line naming its address. A test certificate that cannot be read is an internal fault.
WebKitWebContext* make_web_context(const AppConfig& config);

}  // namespace orvik::framework::gtk
