// The five folders whose direct entries are junk, in the order both the scan and the clean visit
// them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::pc_optimizer {

enum class EntryKind {
  file,    // a regular file, links followed
  folder,  // a folder, links followed
};

struct JunkSource {
  // The variable naming the folder; empty for the user's temporary folder.
  std::string_view variable;
  // Appended to the variable's value as text ("/.cache" for HOME).
  std::string_view suffix;
  EntryKind taken;
  std::string_view type;  // the word the page gets in each entry's "type"
};

inline constexpr std::array<JunkSource, 5> JUNK_SOURCES{{
    {"", "", EntryKind::file, "temp"},
    {"HOME", "/.cache", EntryKind::folder, "cache"},
    {"LOGS_DIR", "", EntryKind::file, "log"},
    {"THUMBNAILS_DIR", "", EntryKind::file, "thumbnail"},
    {"BROWSER_CACHE_DIR", "", EntryKind::file, "browser_cache"},
}};

// The source's folder as bytes: the temporary folder (platform::temp_dir), or the variable's
// value with the suffix. None when the variable is unset or not UTF-8; no default is made up.
std::optional<std::string> junk_source_folder(const JunkSource& source);

}  // namespace orvik::pc_optimizer
