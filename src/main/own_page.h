// Whether a window shows the shell's own page: the window labelled "main" on an https address
// on the panel's host (the port is not compared).
#pragma once

#include <string_view>

#include "framework/command.h"
#include "framework/window.h"

namespace orvik::shell {

// False when the panel address does not parse or the window cannot say what it shows. May be
// called from any thread.
bool is_own_page(framework::Window& window, std::string_view panel_url);

// The own-page check of a call from `window`: it must also come from the window's top document.
// A frame inside the shell's own page is not the shell's own page, whatever origin it has.
bool called_from_own_page(const framework::CommandCall& call, framework::Window& window,
                          std::string_view panel_url);

}  // namespace orvik::shell
