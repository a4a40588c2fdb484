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

  // The panel address of this build and the folder of this program's executable.
  static RemoteContext of_this_build();
};

// Whether the panel address names the remote-desktop edition: it contains "app/remote-desktop"
// anywhere, case-sensitively.
bool is_remote_desktop_app(std::string_view panel_url);

}  // namespace orvik::remote
