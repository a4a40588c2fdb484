#include "main/config/app_context.h"

#include <memory>

#include "main/config/default_window_icon.h"
#include "main/config/edition.h"
#include "main/config/shell_commands.h"
#include "util/fatal.h"
#include "util/url.h"

namespace orvik::config {
namespace {

void require_valid(const ContextSettings& settings) {
  if (!is_edition(settings.edition)) fatal("unknown edition: " + settings.edition);
  auto origin = parse_url(settings.service_origin);
  if (!origin || origin->scheme != "https" || !origin->host || origin->origin() != settings.service_origin)
    fatal("the service origin must read https://host[:port]: " + settings.service_origin);
}

}  // namespace

AppContext build_app_context(framework::AssetTable assets) {
  return build_app_context(build_context_settings(), assets);
}

AppContext build_app_context(const ContextSettings& settings, framework::AssetTable assets) {
  require_valid(settings);
  AppContext context;
  context.settings = settings;
  context.panel_address = panel_address(settings.service_origin, settings.edition);

  context.product_name = settings.product_name;
  context.version = build::version;
  context.identifier = settings.identifier;
  context.frontend_dir = settings.frontend_dir;
  context.bundle_icons = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"};

  auto version = parse_semantic_version(context.version);
  if (!version) fatal("the version is not a semantic version: " + context.version);
  context.package = {settings.product_name, *version, "Orvik", settings.package_description,
                     settings.package_name};

  context.manifests.push_back(build_app_manifest(shell_command_names()));
  std::ranges::move(framework_manifests(), std::back_inserter(context.manifests));
  context.capability = build_capability(settings, shell_command_names());
  context.permissions = resolve_capability(context.capability, context.manifests);

  context.default_window_icon = default_window_icon();
  context.assets = assets;
  return context;
}

framework::AppConfig framework_app_config(const AppContext& context) {
  auto permissions = std::make_shared<const ResolvedPermissions>(context.permissions);
  framework::AppConfig config;
  config.info = {context.product_name, context.version, context.identifier};
  config.permission = [permissions](const framework::CallOrigin& origin, std::string_view command) {
    return check_command(*permissions, origin, command);
  };
  config.assets = context.assets;
  config.default_icon = context.default_window_icon;
  return config;
}

}  // namespace orvik::config
