// Autostart folders of a test's own, with XDG_CONFIG_HOME and XDG_CONFIG_DIRS pointing at them
// until the object goes.
//
//   AutostartFolders folders(2);                      // the user's folder and two system ones
//   folders.add(folders.user(), "a.desktop", "Type=Application\nExec=a\n");
//   ... list_startup_entries() ...
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"

namespace orvik::testing {

class AutostartFolders {
 public:
  // A fresh folder holding the configuration home and `system_folders` system folders, each with
  // an empty "autostart" folder.
  explicit AutostartFolders(std::size_t system_folders = 1);
  AutostartFolders(const AutostartFolders&) = delete;
  AutostartFolders& operator=(const AutostartFolders&) = delete;

  // The autostart folder of XDG_CONFIG_HOME, and of the `index`th XDG_CONFIG_DIRS folder.
  std::filesystem::path user() const;
  std::filesystem::path system(std::size_t index = 0) const;
  // The XDG_CONFIG_DIRS value in force.
  const std::string& config_dirs() const { return config_dirs_; }

  // Writes `file_name` in `folder`: "[Desktop Entry]", a line break, then `keys` as written.
  std::filesystem::path add(const std::filesystem::path& folder, const std::string& file_name,
                            const std::string& keys) const;

 private:
  std::filesystem::path root_;
  std::vector<std::filesystem::path> system_;
  std::string config_dirs_;
  ScopedEnv env_;
};

}  // namespace orvik::testing
