// The embedded assets of the test application: a page on the asset scheme with a relative
// image and font, compressed at start-up the way the build compresses the real ones.
#pragma once

#include "framework/assets.h"

namespace orvik::test {

// Built on first use; lives until the process ends.
framework::AssetTable test_assets();

}  // namespace orvik::test
