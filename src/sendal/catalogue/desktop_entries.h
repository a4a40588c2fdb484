// The suite's installed programs as the desktop entries of this system name them.
//
// Entries are read from the "applications" folder of XDG_DATA_HOME (default ~/.local/share) and
// then of each XDG_DATA_DIRS folder (default /usr/local/share:/usr/share), subfolders included.
// A relative folder in either variable is ignored. The first entry of a desktop-file ID wins,
// so a hidden one masks those after it. Entries that are hidden or not of type Application are
// left out; the others are kept when their Name, a space and their ID mention the product.
#pragma once

#include <filesystem>
#include <vector>

#include "sendal/catalogue/installed_app.h"
#include "util/json.h"

namespace orvik::sendal {

// The program an Exec line starts: its first word, quotes undone; empty when the line does not
// parse.
std::filesystem::path exec_line_program(const std::string& exec);

// The folders searched, in order, from the environment as it is now.
std::vector<std::filesystem::path> desktop_entry_folders();

// The suite's own desktop-entry key for an installed program's version (an entry's Version is
// that of the entry format).
inline constexpr const char* version_key = "X-Orvik-Version";

// `key` the desktop-file ID, `name` the Name, `version` the X-Orvik-Version value or "",
// `location` the entry's Path or else the folder of an absolute Exec program, `icon` the Icon
// value.
std::vector<InstalledApp> list_desktop_entry_apps();

// The same programs with the desktop entry each was read from.
struct InstalledEntry {
  InstalledApp app;
  std::filesystem::path file;
  std::filesystem::path program;  // the Exec line's program when absolute, else empty
};
std::vector<InstalledEntry> list_installed_entries();

// The list the page gets: the desktop entries' programs as JSON objects. Never fails.
Json list_installed_apps_task();

}  // namespace orvik::sendal
