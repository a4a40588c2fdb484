// The framework's own scheme: embedded assets served to pages as orvik://localhost/<key>.
//
// It is registered secure (pages on it are secure contexts), CORS-enabled and display-isolated:
// only pages of the scheme itself may frame or fetch it, so a foreign page cannot embed the
// shell's own pages and borrow their local-content grant.
//
// The arguments of large calls go to a scheme of their own, which is not display-isolated (the
// relay posts them from the page's origin), serves nothing else and answers no page.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "framework/assets.h"

namespace orvik::framework::gtk {

inline constexpr char asset_scheme[] = "orvik";
// The origin of every page served from the scheme: what counts as local content.
inline constexpr char asset_origin[] = "orvik://localhost";

// The address of the asset with `key`.
std::string asset_url(const std::string& key);

// The calls scheme and the address the relay posts to; the call's token follows it.
inline constexpr char calls_scheme[] = "orvik-call";
inline constexpr char calls_url[] = "orvik-call://localhost/";

// Takes a request to the calls scheme with the token in its address.
using CallsRoute = std::function<void(WebKitURISchemeRequest* request, const std::string& token)>;

// Registers the scheme on `context`, serving `assets` (which must outlive the context) and handing
// requests to the calls scheme to `calls`.
void register_asset_scheme(WebKitWebContext* context, AssetTable assets, CallsRoute calls);

// Finishes `request` with `body`. Responses of the calls scheme may be read by any origin.
void respond(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& mime,
             std::string body, bool any_origin = false);

}  // namespace orvik::framework::gtk
