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
#include "util/json_writer.h"

namespace orvik::file_manager {

// What the system tells of the described object, in the FileEntry's keys of the same names.
struct EntryFacts {
  std::uint64_t created = 0;
  bool dir = false;
  bool link = false;
  std::uint64_t modified = 0;
  bool readonly = false;
  std::uint64_t size = 0;
};

// The keys that come from the path, borrowed.
struct EntryTexts {
  std::string_view ext;
  bool hidden = false;
  std::string_view name;
  std::string_view path;
};

struct FileEntry {
  EntryFacts facts;
  std::string ext;
  bool hidden = false;
  std::string name;
  std::string path;

  EntryTexts texts() const { return {ext, hidden, name, path}; }
};

// The facts of the entry `name` of the open folder `folder_fd` (a whole path against AT_FDCWD),
// or none when its own entry cannot be read.
std::optional<EntryFacts> read_entry_facts(int folder_fd, const char* name);

// The entry of `path`, or none when its own entry cannot be read.
std::optional<FileEntry> read_file_entry(const std::string& path);
// The same for the entry `name` of the open folder `folder_fd`, described as `path`.
std::optional<FileEntry> read_file_entry_at(int folder_fd, const std::string& name, std::string path);

Json to_json(const FileEntry& entry);
// The same object written as text.
void write_file_entry(JsonWriter& out, const EntryFacts& facts, const EntryTexts& texts);

// to_json of read_file_entry.
std::optional<Json> entry_to_json(const std::string& path);

// The extension of the final name `name` lower-cased and appended to `out` (nothing when it has
// none).
void append_extension(std::string& out, std::string_view name);

// `bytes` fit for a JSON string: as they are when UTF-8, else with U+FFFD for each bad sequence.
std::string json_text(std::string_view bytes);
// The same appended to `out`.
void append_json_text(std::string& out, std::string_view bytes);

}  // namespace orvik::file_manager
