// FileEntry: what the page is told about one path. Its JSON object always has the ten keys
//
//   created   birth time in Unix seconds, 0 when the file system does not record it
//   dir       the described object is a folder
//   ext       the final name's extension, lower-cased, without its dot ("" when none)
//   hidden    the final name begins with "."
//   link      the path's own entry is a symbolic link
//   modified  last-write time in Unix seconds
//   name      the final name, or the whole path when it has none ("/")
//   path      the path as given
//   readonly  no write bit is set in the described object's mode (also under root)
//   size      0 for a folder, else the described object's length in bytes
//
// The described object is a link's target when the target can be read, else the entry itself,
// so a broken link is a file of its own length. Negative times give 0. Names that are not UTF-8
// are read by their bytes and written with U+FFFD for each bad sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"

namespace orvik::file_manager {

struct FileEntry {
  std::uint64_t created = 0;
  bool dir = false;
  std::string ext;
  bool hidden = false;
  bool link = false;
  std::uint64_t modified = 0;
  std::string name;
  std::string path;
  bool readonly = false;
  std::uint64_t size = 0;
};

// The entry of `path`, or none when its own entry cannot be read.
std::optional<FileEntry> read_file_entry(const std::string& path);
// The same for the entry `name` of the open folder `folder_fd`, described as `path`.
std::optional<FileEntry> read_file_entry_at(int folder_fd, const std::string& name, std::string path);

Json to_json(FileEntry entry);

// to_json of read_file_entry.
std::optional<Json> entry_to_json(const std::string& path);

// `bytes` fit for a JSON string: as they are when UTF-8, else with U+FFFD for each bad sequence.
std::string json_text(std::string_view bytes);

}  // namespace orvik::file_manager
