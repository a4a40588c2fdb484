// The framework's own scheme: embedded assets served to pages as orvik://localhost/<key>.
//
// It is registered secure (pages on it are secure contexts), CORS-enabled and display-isolated:
// only pages of the scheme itself may frame or fetch it, so a foreign page cannot embed the
// shell's own pages and borrow their local-content grant.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "framework/assets.h"

namespace orvik::framework::gtk {

inline constexpr char asset_scheme[] = "orvik";
// The origin of every page served from the scheme: what counts as local content.
inline constexpr char asset_origin[] = "orvik://localhost";

// The address of the asset with `key`.
std::string asset_url(const std::string& key);

// Registers the scheme on `context`, serving `assets` (which must outlive the context).
void register_asset_scheme(WebKitWebContext* context, AssetTable assets);

}  // namespace orvik::framework::gtk
