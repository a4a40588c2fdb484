// The settings of the shell's two windows at start: the splash and the hidden main window.
#pragma once

#include <string>
#include <string_view>

#include "framework/window.h"

namespace orvik::shell {

// What the main window loads first: `first_url` as an external page when it begins with "http"
// in any letter case (parsed; the process ends with "invalid start address" when it does not
// parse), else the embedded placeholder page.
framework::WindowPage main_window_page(const std::string& first_url);

framework::WindowSettings splash_window_settings(const std::string& app_name, std::string_view boot_language);

framework::WindowSettings main_window_settings(const std::string& app_name, framework::WindowPage page,
                                               std::string init_script);

// Whether `url` is at least 4 bytes long and begins with "http" in any letter case.
bool begins_with_http(std::string_view url);

}  // namespace orvik::shell
