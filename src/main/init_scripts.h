// The initialization scripts injected into the shell's windows. Every value is written as a
// quoted script string literal, so the page sees exactly the text.
#pragma once

#include <string>
#include <string_view>

namespace orvik::shell {

// window.__OV_LANG=<boot language>;
std::string splash_script(std::string_view boot_language);

// One assignment per line (__OV_PANEL_URL, __OV_BOOT_LANG, __OV_SHELL_GATE=false), then the
// bridge script.
std::string main_script(std::string_view start_url, std::string_view boot_language, std::string_view bridge);

// window.__OV_PANEL_URL=<panel address>; on its own line, then the bridge script.
std::string opened_window_script(std::string_view panel_url, std::string_view bridge);

}  // namespace orvik::shell
