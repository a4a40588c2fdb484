#include "main/config/capability.h"

#include "main/config/permission_manifest.h"

namespace orvik::config {

Capability build_capability(const ContextSettings& settings, std::span<const std::string_view> commands) {
  Capability capability;
  for (auto command : commands) capability.permissions.push_back(allow_permission_name(command));
  capability.permissions.push_back("core:default");
  capability.local = true;
  capability.remote_origins = {
      settings.service_origin,
      "https://" + settings.sibling_host,
      "https://*." + settings.maker_domain,
  };
  capability.windows = {"main", "orvik-battle-*", "private-*"};
  return capability;
}

}  // namespace orvik::config
