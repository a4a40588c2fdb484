#include "main/shell_settings.h"

#include <orvik/bridge_script.h>
#include <orvik/build_settings.h>

namespace orvik::shell {

ShellSettings build_shell_settings() {
  return {
      .panel_url = build::panel_url,
      .bridge_script = std::string(bridge_script),
      .product_name = build::product_name,
      .identifier = build::identifier,
      .publisher = std::nullopt,
  };
}

}  // namespace orvik::shell
