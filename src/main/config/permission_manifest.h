// Permission manifests: for one source of commands, the permissions that allow or deny each of
// them, and named sets of permissions.
//
// The shell's own manifest "__app-acl__" holds "allow-<name>" and "deny-<name>" for every shell
// command (underscores written as hyphens). The framework's manifests cover the commands the
// framework itself offers pages: "core" holds only a default set that lists the family default
// sets, and each family manifest ("core:app", "core:event") holds its commands' permissions.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::config {

struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  std::string name{};
  std::map<std::string, Permission> permissions{};  // by identifier
  std::map<std::string, PermissionSet> permission_sets{};
  // Permission identifiers; in "core", references to other manifests' sets.
  std::optional<std::vector<std::string>> default_set{};
};

inline constexpr char app_manifest_name[] = "__app-acl__";

// "allow-" or "deny-" and the command with each "_" written as "-".
std::string allow_permission_name(std::string_view command);
std::string deny_permission_name(std::string_view command);

PermissionManifest build_app_manifest(std::span<const std::string_view> commands);

// A framework command "plugin:<family>|<command>" as the framework's manifests hold it.
struct FrameworkCommand {
  std::string family;
  std::string command;
};
// The framework commands pages may call (the application's name, version and identifier; event
// listen and unlisten).
std::vector<FrameworkCommand> framework_commands();
// "plugin:<family>|<command>", the name a page calls it by.
std::string framework_command_key(const FrameworkCommand& command);

// "core" and one manifest per family of `framework_commands`, each family's default set
// allowing all of its commands.
std::vector<PermissionManifest> framework_manifests();

}  // namespace orvik::config
