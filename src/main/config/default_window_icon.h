// The 16 x 16 image of the bundle's "icon.ico" as 8-bit RGBA, made from the icon at build time.
#pragma once

#include "framework/app_config.h"

namespace orvik::config {

framework::Icon default_window_icon();

}  // namespace orvik::config
