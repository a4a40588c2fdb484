// The four files the shell serves to its own windows as local content, brotli-compressed at
// build time and keyed by file name as the framework serves them (orvik://localhost/<name>):
// "index.html" (the placeholder start page), "icon.png" (the mark), "vazirmatn.woff2" (the
// splash page's font) and "splash.html".
#pragma once

#include "framework/assets.h"

namespace orvik::config {

framework::AssetTable embedded_assets();

}  // namespace orvik::config
