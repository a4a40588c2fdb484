// The five junk sources and a recycle folder in a fresh folder of the test's own, named by the
// environment as the shell reads it, and the answers and the tree written as short lines with
// "~" for that folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_programs.h"
#include "support/scoped_env.h"
#include "util/json.h"

namespace orvik::pc_optimizer::testing {

namespace fs = std::filesystem;

struct JunkFolders {
  JunkFolders();
  ~JunkFolders();
  JunkFolders(const JunkFolders&) = delete;
  JunkFolders& operator=(const JunkFolders&) = delete;

  // A file of `size` bytes.
  const fs::path& file(const fs::path& path, std::size_t size = 1) const;

  // `path` written with "~" for the root.
  std::string short_text(const std::string& path) const;
  // {"junk": [...]} as "type name size" lines; "dir" stands for the size when it is the length of
  // the folder the name leads to (read now).
  std::vector<std::string> scan_lines(const Json& answer) const;
  // {"cleaned": [...]} as "name -> moved_to" lines.
  std::vector<std::string> cleaned_lines(const Json& answer) const;
  // Everything below the root but the seven folders made here, sorted: folders end in "/", links
  // show their target.
  std::vector<std::string> tree() const;

  fs::path root = orvik::testing::fresh_test_folder("junk-");
  fs::path tmp = root / "tmp", home = root / "home", cache = home / ".cache", logs = root / "logs",
           thumbnails = root / "thumbnails", browser = root / "browser", recycle = root / "recycle";
  orvik::testing::ScopedEnv env;

 private:
  fs::path working_folder_ = fs::current_path();
};

// The user tests stand in for as another user: nobody.
inline constexpr uid_t other_user = 65534;

}  // namespace orvik::pc_optimizer::testing
