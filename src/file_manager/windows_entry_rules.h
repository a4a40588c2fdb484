// The Windows forms of an entry's times and flags, kept as pure rules beside the Linux reader so
// that both answer the same FileEntry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::file_manager {

// A Windows file time (100-nanosecond intervals since 1601-01-01 UTC) in whole seconds since
// 1970-01-01 UTC, the remainder dropped; 0 for an unavailable time or one before 1970.
std::uint64_t unix_secs_or_zero(std::optional<std::uint64_t> file_time);

// An entry's Windows attributes and, for a reparse point, its reparse tag.
struct WindowsAttributes {
  std::uint32_t attributes = 0;
  std::uint32_t reparse_tag = 0;
};

struct EntryFlags {
  bool dir = false, link = false, hidden = false, readonly = false;
};

// The flags of a FileEntry: `own` the path's own entry, `described` the link's target when it
// could be read (else the own entry again), `final_name` the path's final name. A link is a
// reparse point whose tag is a name surrogate (symbolic links and junctions, not cloud
// placeholders); `dir` is a folder that is not itself a link; `hidden` the own entry's attribute
// or a leading "."; `readonly` the described object's attribute.
EntryFlags windows_entry_flags(const WindowsAttributes& own, const WindowsAttributes& described,
                               std::string_view final_name);

// The drive roots a Windows listing of drives tries, in order: "A:\" to "Z:\".
std::vector<std::string> windows_drive_roots();

}  // namespace orvik::file_manager
