#include "main/config/resolved_permissions.h"

#include <algorithm>
#include <optional>

#include "main/config/label_glob.h"
#include "util/fatal.h"

namespace orvik::config {
namespace {

constexpr int max_set_depth = 8;

struct Resolver {
  std::span<const PermissionManifest> manifests;
  std::vector<std::pair<const PermissionManifest*, const Permission*>> permissions;

  const PermissionManifest& manifest(std::string_view name) const {
    auto found = std::ranges::find(manifests, name, &PermissionManifest::name);
    if (found == manifests.end()) fatal("permission manifest not found: " + std::string(name));
    return *found;
  }

  // A reference is "<identifier>" in the shell's manifest or "<manifest>:<identifier>"; the
  // identifier names a permission, a set, or "default" for the manifest's default set.
  void expand(std::string_view reference, int depth) {
    if (depth > max_set_depth) fatal("permission sets nest too deep at " + std::string(reference));
    auto colon = reference.rfind(':');
    const auto& owner =
        manifest(colon == std::string_view::npos ? app_manifest_name : reference.substr(0, colon));
    std::string identifier(colon == std::string_view::npos ? reference : reference.substr(colon + 1));

    const std::vector<std::string>* members = nullptr;
    if (identifier == "default" && owner.default_set) {
      members = &*owner.default_set;
    } else if (auto set = owner.permission_sets.find(identifier); set != owner.permission_sets.end()) {
      members = &set->second.permissions;
    }
    if (members) {
      for (const auto& member : *members) {
        bool qualified = member.find(':') != std::string::npos || owner.name == app_manifest_name;
        expand(qualified ? member : owner.name + ":" + member, depth + 1);
      }
      return;
    }
    auto permission = owner.permissions.find(identifier);
    if (permission == owner.permissions.end()) fatal("permission not found: " + std::string(reference));
    permissions.emplace_back(&owner, &permission->second);
  }
};

// The name a page calls `command` of `owner` by.
std::string command_key(const PermissionManifest& owner, const std::string& command) {
  if (owner.name == app_manifest_name) return command;
  constexpr std::string_view family_prefix = "core:";
  if (!owner.name.starts_with(family_prefix)) fatal("framework manifest without a family: " + owner.name);
  return framework_command_key({owner.name.substr(family_prefix.size()), command});
}

bool grant_matches(const Grant& grant, const framework::CallOrigin& origin,
                   const std::optional<Url>& remote) {
  bool context = std::holds_alternative<LocalContent>(grant.context)
                     ? origin.local
                     : !origin.local && remote && std::get<OriginPattern>(grant.context).matches(*remote);
  return context && std::ranges::any_of(grant.windows, [&](const std::string& pattern) {
           return label_glob_matches(pattern, origin.window_label);
         });
}

bool any_grant_matches(const std::map<std::string, std::vector<Grant>, std::less<>>& table,
                       std::string_view command, const framework::CallOrigin& origin,
                       const std::optional<Url>& remote) {
  auto entry = table.find(command);
  return entry != table.end() && std::ranges::any_of(entry->second, [&](const Grant& grant) {
           return grant_matches(grant, origin, remote);
         });
}

}  // namespace

ResolvedPermissions resolve_capability(const Capability& capability,
                                       std::span<const PermissionManifest> manifests) {
  std::vector<std::variant<LocalContent, OriginPattern>> contexts;
  if (capability.local) contexts.emplace_back(LocalContent{});
  for (const auto& text : capability.remote_origins) {
    auto pattern = OriginPattern::parse(text);
    if (!pattern) fatal(pattern.error());
    contexts.emplace_back(std::move(*pattern));
  }

  Resolver resolver{manifests, {}};
  for (const auto& reference : capability.permissions) resolver.expand(reference, 0);

  ResolvedPermissions resolved;
  auto add = [&](auto& table, const PermissionManifest& owner, const std::vector<std::string>& commands) {
    for (const auto& command : commands) {
      auto& grants = table[command_key(owner, command)];
      for (const auto& context : contexts) grants.push_back({context, capability.windows});
    }
  };
  for (auto [owner, permission] : resolver.permissions) {
    add(resolved.allowed, *owner, permission->allowed_commands);
    add(resolved.denied, *owner, permission->denied_commands);
  }
  return resolved;
}

framework::Status check_command(const ResolvedPermissions& table, const framework::CallOrigin& origin,
                                std::string_view command) {
  std::optional<Url> remote;
  if (!origin.local) {
    if (auto url = parse_url(origin.origin)) remote = std::move(*url);
  }
  if (!any_grant_matches(table.denied, command, origin, remote) &&
      any_grant_matches(table.allowed, command, origin, remote))
    return framework::ok();
  return framework::fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace orvik::config
