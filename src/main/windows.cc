#include "main/windows.h"

#include "main/init_scripts.h"
#include "util/fatal.h"
#include "util/url.h"

namespace orvik::shell {

bool begins_with_http(std::string_view url) {
  if (url.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if ((url[i] | 0x20) != "http"[i]) return false;
  }
  return true;
}

framework::WindowPage main_window_page(const std::string& first_url) {
  if (!begins_with_http(first_url)) return framework::WindowPage::asset("index.html");
  auto parsed = parse_url(first_url);
  if (!parsed) fatal("invalid start address: " + parsed.error());
  return framework::WindowPage::external(parsed->normalized);
}

framework::WindowSettings splash_window_settings(const std::string& app_name,
                                                 std::string_view boot_language) {
  return {
      .label = "splash",
      .page = framework::WindowPage::asset("splash.html"),
      .title = app_name,
      .inner_size = {640, 400},
      .min_inner_size = std::nullopt,
      .resizable = false,
      .decorations = false,
      .always_on_top = true,
      .skip_taskbar = true,
      .centered = true,
      .maximized = false,
      .visible = true,
      .focused = true,
      .background = framework::Rgba{0, 0, 0, 255},
      .file_drop = true,
      .init_script = splash_script(boot_language),
  };
}

framework::WindowSettings main_window_settings(const std::string& app_name, framework::WindowPage page,
                                               std::string init_script) {
  return {
      .label = "main",
      .page = std::move(page),
      .title = app_name,
      .inner_size = {1280, 800},
      .min_inner_size = framework::LogicalSize{480, 360},
      .resizable = true,
      .decorations = true,
      .always_on_top = false,
      .skip_taskbar = false,
      .centered = false,
      .maximized = true,
      .visible = false,
      .focused = true,
      .background = std::nullopt,
      .file_drop = false,
      .init_script = std::move(init_script),
  };
}

}  // namespace orvik::shell
