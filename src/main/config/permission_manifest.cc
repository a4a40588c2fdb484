#include "main/config/permission_manifest.h"

#include <algorithm>

#include "framework/page_api.h"
#include "util/fatal.h"

namespace orvik::config {
namespace {

std::string hyphenated(std::string_view command) {
  std::string name(command);
  std::ranges::replace(name, '_', '-');
  return name;
}

constexpr std::string_view offered_framework_commands[] = {
    framework::page_api::cmd_app_name,       framework::page_api::cmd_app_version,
    framework::page_api::cmd_app_identifier, framework::page_api::cmd_event_listen,
    framework::page_api::cmd_event_unlisten,
};

constexpr std::string_view plugin_prefix = "plugin:";

// Adds the allow and the deny permission of `command`; gives the allow permission's identifier.
std::string add_command_permissions(PermissionManifest& manifest, std::string_view command) {
  Permission allow{allow_permission_name(command), {std::string(command)}, {}};
  Permission deny{deny_permission_name(command), {}, {std::string(command)}};
  std::string identifier = allow.identifier;
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
  return identifier;
}

}  // namespace

std::string allow_permission_name(std::string_view command) { return "allow-" + hyphenated(command); }
std::string deny_permission_name(std::string_view command) { return "deny-" + hyphenated(command); }

PermissionManifest build_app_manifest(std::span<const std::string_view> commands) {
  PermissionManifest manifest{.name = app_manifest_name};
  for (auto command : commands) add_command_permissions(manifest, command);
  return manifest;
}

std::vector<FrameworkCommand> framework_commands() {
  std::vector<FrameworkCommand> commands;
  for (std::string_view key : offered_framework_commands) {
    auto bar = key.find('|');
    if (!key.starts_with(plugin_prefix) || bar == std::string_view::npos)
      fatal("framework command name is not plugin:<family>|<command>: " + std::string(key));
    commands.push_back({std::string(key.substr(plugin_prefix.size(), bar - plugin_prefix.size())),
                        std::string(key.substr(bar + 1))});
  }
  return commands;
}

std::string framework_command_key(const FrameworkCommand& command) {
  return std::string(plugin_prefix) + command.family + "|" + command.command;
}

std::vector<PermissionManifest> framework_manifests() {
  PermissionManifest core{.name = "core", .default_set = std::vector<std::string>{}};
  std::vector<PermissionManifest> families;
  for (const auto& command : framework_commands()) {
    std::string name = "core:" + command.family;
    auto family = std::ranges::find(families, name, &PermissionManifest::name);
    if (family == families.end()) {
      core.default_set->push_back(name + ":default");
      families.push_back({.name = name, .default_set = std::vector<std::string>{}});
      family = families.end() - 1;
    }
    family->default_set->push_back(add_command_permissions(*family, command.command));
  }
  std::vector<PermissionManifest> manifests{std::move(core)};
  std::ranges::move(families, std::back_inserter(manifests));
  return manifests;
}

}  // namespace orvik::config
