// The capability resolved against the manifests into a table from command name to the grants
// that allow it, and the check every page call passes before it reaches a command.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/permission.h"
#include "framework/status.h"
#include "main/config/capability.h"
#include "main/config/origin_pattern.h"
#include "main/config/permission_manifest.h"

namespace orvik::config {

struct LocalContent {};

// Pages on one execution context in windows whose label matches one of `windows`.
struct Grant {
  std::variant<LocalContent, OriginPattern> context;
  std::vector<std::string> windows;
};

struct ResolvedPermissions {
  // Shell commands by their plain names, framework commands as "plugin:<family>|<command>";
  // each with one grant per context: local content first, then the remote origins in order.
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
};

// Expands the capability's permissions (sets included) into grants. A reference to a permission
// or set that no manifest holds, or an origin pattern that does not parse, is an internal fault.
ResolvedPermissions resolve_capability(const Capability& capability,
                                       std::span<const PermissionManifest> manifests);

// Success when a grant of `command` matches the call's origin (local content, or the calling
// frame's own origin) and its window's label; else "Command {} not allowed by ACL".
framework::Status check_command(const ResolvedPermissions& table, const framework::CallOrigin& origin,
                                std::string_view command);

}  // namespace orvik::config
