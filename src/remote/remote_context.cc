#include "remote/remote_context.h"

#include <orvik/build_settings.h>

#include "platform/process.h"

namespace orvik::remote {

RemoteContext RemoteContext::for_panel(std::string panel_url) {
  RemoteContext context{std::move(panel_url), std::nullopt};
  if (auto executable = platform::own_executable()) {
    const std::filesystem::path folder = std::filesystem::path(*executable).parent_path();
    if (!folder.empty()) context.own_folder = folder;
  }
  return context;
}

RemoteContext RemoteContext::of_this_build() { return for_panel(build::panel_url); }

bool is_remote_desktop_app(std::string_view panel_url) {
  return panel_url.find("app/remote-desktop") != std::string_view::npos;
}

}  // namespace orvik::remote
