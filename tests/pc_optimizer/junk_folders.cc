/*
 * Builds a throwaway tree of junk folders, points the environment at it, and turns answers and the
 * remaining tree into short lines that tests compare as whole vectors. A test fills the folders
 * with file(), runs a scan or a clean, then reads the outcome from the answer's lines and from
 * tree(). The destructor undoes what a test may have done to the working folder and the
 * permissions before it deletes everything.
 */
#include "junk_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

namespace orvik::pc_optimizer::testing {

JunkFolders::JunkFolders() {
  // home is not listed because create_directories makes it on the way to home/.cache.
  for (const auto& folder : {tmp, cache, logs, thumbnails, browser, recycle}) fs::create_directories(folder);
  env.set("TMPDIR", tmp)
      .set("HOME", home)
      .set("LOGS_DIR", logs)
      .set("THUMBNAILS_DIR", thumbnails)
      .set("BROWSER_CACHE_DIR", browser)
      .set("RECYCLE_BIN", recycle);
}

JunkFolders::~JunkFolders() {
  std::error_code ignored;
  // Leaves the tree first, so that the process does not stay in a folder about to be deleted.
  fs::current_path(working_folder_, ignored);
  // A test may have taken rights away, and remove_all cannot empty a folder it may not list or
  // write. Links are skipped because fs::permissions follows them and could change a target
  // outside the tree.
  for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
    if (!entry.is_symlink())
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

// Returns its own argument, so with a temporary path the reference is good only until the end of
// the full expression; keep a copy, not a reference.
const fs::path& JunkFolders::file(const fs::path& path, std::size_t size) const {
  fs::create_directories(path.parent_path());
  orvik::testing::write_file(path, std::string(size, 'j'));
  return path;
}

std::string JunkFolders::short_text(const std::string& path) const {
  const std::string prefix = root.native();
  return path.starts_with(prefix) ? "~" + path.substr(prefix.size()) : path;
}

std::vector<std::string> JunkFolders::scan_lines(const Json& answer) const {
  std::vector<std::string> lines;
  for (const auto& item : answer.at("junk")) {
    const auto name = item.at("name").get<std::string>();
    const auto size = item.at("size").get<std::uint64_t>();
    struct stat info {};
    // A folder's length depends on the file system, so tests could not write it as a fixed number.
    const bool own_length = stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                            static_cast<std::uint64_t>(info.st_size) == size;
    lines.push_back(item.at("type").get<std::string>() + " " + short_text(name) + " " +
                    (own_length ? "dir" : std::to_string(size)));
  }
  return lines;
}

std::vector<std::string> JunkFolders::cleaned_lines(const Json& answer) const {
  std::vector<std::string> lines;
  for (const auto& item : answer.at("cleaned"))
    lines.push_back(short_text(item.at("name").get<std::string>()) + " -> " +
                    short_text(item.at("moved_to").get<std::string>()));
  return lines;
}

std::vector<std::string> JunkFolders::tree() const {
  const std::vector<fs::path> made = {tmp, home, cache, logs, thumbnails, browser, recycle};
  std::vector<std::string> lines;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    if (std::find(made.begin(), made.end(), path) != made.end()) continue;
    std::string line = path.lexically_relative(root).native();
    // Links are tested first, since is_directory follows them and would show a link to a folder as
    // a folder.
    if (it->is_symlink())
      line += " -> " + short_text(fs::read_symlink(path).native());
    else if (it->is_directory())
      line += "/";
    lines.push_back(line);
  }
  // A failed increment turns the iterator into the end iterator and the loop just stops; this
  // check tells a listing cut short from a complete one.
  EXPECT_FALSE(error) << error.message();
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace orvik::pc_optimizer::testing
