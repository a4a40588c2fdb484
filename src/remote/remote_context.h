// What the remote-desktop commands need of the build and of the running program, as one value
// so that tests can give any edition and any program folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::remote {

struct RemoteContext {
  std::string panel_url;                            // the edition's compiled-in panel address
  std::optional<std::filesystem::path> own_folder;  // the running program's folder, when known

  // `panel_url` and the folder of this program's executable.
  static RemoteContext for_panel(std::string panel_url);
  // The same with the panel address this build was configured with.
  static RemoteContext of_this_build();
};

// Whether the panel address names the remote-desktop edition: it contains "app/remote-desktop"
// anywhere, case-sensitively.
bool is_remote_desktop_app(std::string_view panel_url);

}  // namespace orvik::remote
