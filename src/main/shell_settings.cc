#include "main/shell_settings.h"

#include <orvik/bridge_script.h>

#include "main/config/context_settings.h"
#include "main/config/edition.h"

namespace orvik::shell {

ShellSettings build_shell_settings() {
  const config::ContextSettings context = config::build_context_settings();
  return {
      .panel_url = config::panel_address(context.service_origin, context.edition),
      .bridge_script = std::string(bridge_script),
      .product_name = context.product_name,
      .identifier = context.identifier,
      // This build sets no publisher.
      .publisher = std::nullopt,
  };
}

}  // namespace orvik::shell
