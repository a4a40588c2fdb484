#include "main/app_name.h"

#include <orvik/build_settings.h>

#include "platform/user_language.h"

namespace orvik::shell {

namespace {
constexpr std::uint16_t persian = 0x29;
}  // namespace

std::string app_name_for_language(std::uint16_t language_id) {
  return platform::primary_language_id(language_id) == persian ? build::display_name_fa : build::display_name;
}

std::string localized_app_name() { return app_name_for_language(platform::user_default_ui_language()); }

}  // namespace orvik::shell
