#include "main/config/context_settings.h"

#include <algorithm>

namespace orvik::config {
namespace {

std::string setting_or(std::string_view setting, std::string fallback) {
  return setting.empty() ? std::move(fallback) : std::string(setting);
}

}  // namespace

ContextSettings edition_settings(std::string_view edition, std::string_view service_origin) {
  std::string edition_text(edition);
  std::string underscored = edition_text;
  std::ranges::replace(underscored, '-', '_');

  ContextSettings settings;
  settings.edition = edition_text;
  settings.service_origin = service_origin;
  settings.maker_domain = build::maker_domain;
  settings.sibling_host = build::sibling_host;
  settings.product_name = setting_or(build::product_name_setting, "Orvik-" + edition_text);
  settings.identifier = setting_or(build::identifier_setting, "io.orvik.desktop." + edition_text);
  settings.package_name = setting_or(build::package_name_setting, "orvik_" + underscored);
  settings.package_description =
      setting_or(build::package_description_setting,
                 settings.product_name + ": the Orvik desktop shell, " + edition_text + " edition");
  settings.display_name = build::display_name;
  settings.display_name_fa = build::display_name_fa;
  settings.frontend_dir = build::frontend_dir;
  settings.icons_dir = build::icons_dir;
  return settings;
}

ContextSettings build_context_settings() { return edition_settings(build::edition, build::service_origin); }

}  // namespace orvik::config
