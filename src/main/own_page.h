// Whether a window shows the shell's own page: the window labelled "main" on an https address
// on the panel's host (the port is not compared).
#pragma once

#include <string_view>

#include "framework/window.h"

namespace orvik::shell {

// False when the panel address does not parse or the window cannot say what it shows. May be
// called from any thread.
bool is_own_page(framework::Window& window, std::string_view panel_url);

}  // namespace orvik::shell
