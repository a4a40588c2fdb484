/*
 * Finds the suite's installed programs by scanning the applications folders for desktop entries.
 * desktop_entry_folders sets the precedence, entries_in collects and sorts the files of one
 * folder, and list_installed_entries merges the folders so that the first file of an ID wins. The
 * two functions after it only reshape that result, as plain apps and as JSON. Nothing is cached:
 * each listing reads the environment and the folders again, so it reflects an entry written just
 * before.
 */
#include "sendal/catalogue/desktop_entries.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "platform/desktop_entry.h"
#include "platform/environment.h"
#include "sendal/catalogue/product_word.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view entry_suffix = ".desktop";

// Carries the C free function in the deleter's type, so the pointer needs no deleter passed at
// construction. GStrings holds a gchar**, which g_strfreev frees together with its strings.
template <auto Free>
struct Freer {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
using GStrings = std::unique_ptr<gchar*, Freer<g_strfreev>>;

// The Exec line's program, when it names one by an absolute path.
fs::path exec_program(const std::string& exec) {
  fs::path program = exec_line_program(exec);
  // A bare name such as "tool" would need a search of PATH, so it counts as no program.
  if (!program.is_absolute()) return {};
  return program;
}

// The entry's program, or none when it is hidden, not an application or not a key file.
std::optional<InstalledEntry> read_entry(const fs::path& file, const std::string& id) {
  const auto entry = platform::load_desktop_entry(file);
  if (!entry) return std::nullopt;
  if (entry->string("Type") != "Application") return std::nullopt;
  if (entry->boolean("Hidden")) return std::nullopt;
  fs::path program = exec_program(entry->string("Exec"));
  std::string location = entry->string("Path");
  // With no Path, an Exec of "/opt/suite/bin/tool %U" gives "/opt/suite/bin". When the program is
  // empty as well, the location stays empty.
  if (location.empty()) location = program.parent_path().string();
  return InstalledEntry{InstalledApp{.key = id,
                                     .name = entry->string("Name"),
                                     .version = entry->string(version_key),
                                     .location = std::move(location),
                                     .icon = entry->string("Icon")},
                        file, std::move(program)};
}

// The desktop-file ID: the path below the applications folder with "/" written as "-".
std::string desktop_file_id(const fs::path& relative) {
  // "suite/tool.desktop" becomes "suite-tool.desktop".
  std::string id = relative.generic_string();
  std::replace(id.begin(), id.end(), '/', '-');
  return id;
}

// Every entry below `folder` as (ID, file), sorted by ID so the list does not depend on the
// order the file system lists them in.
std::vector<std::pair<std::string, fs::path>> entries_in(const fs::path& folder) {
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // An error ends the walk but keeps what was found so far; a folder that does not exist fails at
  // construction and gives an empty list.
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    if (!file.filename().string().ends_with(entry_suffix)) continue;
    std::error_code kind_error;
    // This follows symbolic links, so a link to an entry counts and a dangling one is skipped.
    if (!fs::is_regular_file(file, kind_error)) continue;
    found.emplace_back(desktop_file_id(file.lexically_relative(folder)), file);
  }
  // Pairs compare by ID and then by path. "a/b.desktop" and "a-b.desktop" share one ID, so the
  // path settles which of them comes first and wins.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<fs::path> absolute_folder(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  fs::path folder(*value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

fs::path exec_line_program(const std::string& exec) {
  gchar** argv = nullptr;
  // On failure GLib leaves argv unset, so there is nothing to free. On success it holds at least
  // one word, since blank text is a parse error, which makes the first element below valid.
  if (exec.empty() || !g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) return {};
  GStrings args(argv);
  return fs::path(args.get()[0]);
}

std::vector<fs::path> desktop_entry_folders() {
  std::vector<fs::path> folders;
  auto data_home = absolute_folder(platform::env_var("XDG_DATA_HOME"));
  if (!data_home) {
    if (auto home = absolute_folder(platform::env_var("HOME"))) data_home = *home / ".local" / "share";
  }
  if (data_home) folders.push_back(*data_home / "applications");

  std::string data_dirs = platform::env_var("XDG_DATA_DIRS").value_or("");
  // An empty variable is treated like an unset one.
  if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
  std::string_view rest = data_dirs;
  while (true) {
    const std::size_t colon = rest.find(':');
    // "/a::b:/c" adds "/a/applications" and "/c/applications"; the empty and the relative piece
    // are dropped. With no colon left, substr takes the whole rest, so the last piece is handled
    // before the loop ends.
    if (auto dir = absolute_folder(std::string(rest.substr(0, colon))))
      folders.push_back(*dir / "applications");
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

std::vector<InstalledEntry> list_installed_entries() {
  std::vector<InstalledEntry> entries;
  std::set<std::string> seen;
  for (const fs::path& folder : desktop_entry_folders()) {
    for (const auto& [id, file] : entries_in(folder)) {
      // The ID is recorded before the file is read, so an entry that is hidden or cannot be loaded
      // still masks later ones of the same ID.
      if (!seen.insert(id).second) continue;
      auto entry = read_entry(file, id);
      if (entry && mentions_orvik(entry->app.name + " " + entry->app.key))
        entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

std::vector<InstalledApp> list_desktop_entry_apps() {
  std::vector<InstalledApp> apps;
  // The loop runs over a temporary list that nobody else holds, so each app can be moved out of
  // it.
  for (InstalledEntry& entry : list_installed_entries()) apps.push_back(std::move(entry.app));
  return apps;
}

Json list_installed_apps_task() {
  Json list = Json::array();
  for (const InstalledApp& app : list_desktop_entry_apps()) list.push_back(to_json(app));
  return list;
}

}  // namespace orvik::sendal
