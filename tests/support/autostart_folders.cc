/*
 * Builds a throwaway tree of autostart folders and points the XDG variables at it through a
 * ScopedEnv member, which restores them on destruction.
 */
#include "support/autostart_folders.h"

#include "support/fake_programs.h"

namespace orvik::testing {

AutostartFolders::AutostartFolders(std::size_t system_folders) : root_(fresh_test_folder("autostart-")) {
  fs::create_directories(root_ / "config" / "autostart");
  for (std::size_t i = 0; i < system_folders; ++i) {
    const fs::path folder = root_ / ("xdg" + std::to_string(i));
    fs::create_directories(folder / "autostart");
    system_.push_back(folder / "autostart");
    // The variable lists the parents, while system_ keeps their "autostart" subfolders. Two
    // folders give "<root>/xdg0:<root>/xdg1".
    config_dirs_ += (i == 0 ? "" : ":") + folder.string();
  }
  env_.set("XDG_CONFIG_HOME", (root_ / "config").string()).set("XDG_CONFIG_DIRS", config_dirs_);
}

fs::path AutostartFolders::user() const { return root_ / "config" / "autostart"; }

// An index past the last folder throws std::out_of_range.
fs::path AutostartFolders::system(std::size_t index) const { return system_.at(index); }

fs::path AutostartFolders::add(const fs::path& folder, const std::string& file_name,
                               const std::string& keys) const {
  const fs::path file = folder / file_name;
  write_file(file, "[Desktop Entry]\n" + keys);
  return file;
}

}  // namespace orvik::testing
