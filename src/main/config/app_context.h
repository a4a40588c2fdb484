// The build-time application context: the shell's identity, package information, default
// window icon, embedded assets and permission tables, built once at start-up and read-only after.
//
//   auto context = orvik::config::build_app_context(orvik::config::embedded_assets());
//   orvik::framework::AppConfig app = orvik::config::framework_app_config(context);
//   app.setup = ...; app.handler = ...;
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/assets.h"
#include "main/config/capability.h"
#include "main/config/context_settings.h"
#include "main/config/package_info.h"
#include "main/config/permission_manifest.h"
#include "main/config/resolved_permissions.h"

namespace orvik::config {

struct AppContext {
  ContextSettings settings;
  std::string panel_address;  // the edition's panel page on the service origin

  // What the framework is configured with. It creates no window by itself (the set-up step
  // builds them), offers its page API to every page as a global, and adds no content security
  // policy; the local scheme serves only the embedded assets, never files by path.
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> publisher;  // not set
  std::string frontend_dir;
  std::vector<std::string> bundle_icons;  // file names in settings.icons_dir

  PackageInfo package;
  framework::Icon default_window_icon;  // 16 x 16 RGBA of "icon.ico"; no window sets its own
  framework::AssetTable assets;

  std::vector<PermissionManifest> manifests;  // the shell's "__app-acl__", then the framework's
  Capability capability;
  ResolvedPermissions permissions;
};

// The context of the build's own edition with `assets` (the table of embedded_assets()).
AppContext build_app_context(framework::AssetTable assets);

// The context made from `settings`. A value that does not parse (an unknown edition, an origin
// that is not https) is an internal fault.
AppContext build_app_context(const ContextSettings& settings, framework::AssetTable assets);

// What the framework takes from the context: the application's name, version and identifier for
// the pages' queries, the permission check, the assets and the default window icon. The caller
// adds the set-up step and the command handler.
framework::AppConfig framework_app_config(const AppContext& context);

}  // namespace orvik::config
