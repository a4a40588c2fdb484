#include "main/init_scripts.h"

#include "util/quoting.h"

namespace orvik::shell {

namespace {
std::string assignment(std::string_view global, std::string_view value) {
  return "window." + std::string(global) + "=" + quote_script_string(value) + ";";
}
}  // namespace

std::string splash_script(std::string_view boot_language) { return assignment("__OV_LANG", boot_language); }

std::string main_script(std::string_view start_url, std::string_view boot_language, std::string_view bridge) {
  return assignment("__OV_PANEL_URL", start_url) + "\n" + assignment("__OV_BOOT_LANG", boot_language) + "\n" +
         "window.__OV_SHELL_GATE=false;\n" + std::string(bridge);
}

std::string opened_window_script(std::string_view panel_url, std::string_view bridge) {
  return assignment("__OV_PANEL_URL", panel_url) + "\n" + std::string(bridge);
}

}  // namespace orvik::shell
