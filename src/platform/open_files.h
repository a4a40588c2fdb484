// The files that running processes hold: what their descriptors, working folders, roots and
// programs lead to, and the files they have mapped. Read from /proc, for everything this user may
// read there (every process as root); processes that cannot be read, and files opened after the
// reading, are not seen.
//
//   auto held = read_open_files();
//   if (held.holds(file_id_of(info)) || held.holds_path(real_path)) ... leave it alone
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_id.h"

namespace orvik::platform {

class OpenFiles {
 public:
  void hold(FileId id) { ids_.insert(id); }
  void hold_path(std::string path) { paths_.insert(std::move(path)); }

  bool holds(FileId id) const { return ids_.contains(id); }
  // Whether `path` itself is held.
  bool holds_path(std::string_view path) const;
  // Whether `folder` or anything below it is held by path.
  bool holds_path_within(std::string_view folder) const;

 private:
  std::set<FileId> ids_;
  std::set<std::string, std::less<>> paths_;
};

// A file line of /proc/PID/maps: the device and inode columns and the path, with the kernel's
// octal escapes ("\012" for a line break) undone and a trailing " (deleted)" taken off.
struct MappedFile {
  FileId id;
  std::string path;
  bool deleted = false;
};

// One line of maps without its line break; none for anonymous lines (inode 0, "[heap]", ...) and
// for lines without maps' shape.
std::optional<MappedFile> parse_maps_line(std::string_view line);

// Every process under `proc`: the targets of fd/*, cwd, root and exe (each by stat through the
// link, and by its path when that begins with "/" and the file was not deleted), and the mapped
// files of maps (by their columns and by path).
OpenFiles read_open_files(const std::filesystem::path& proc = "/proc");

// The path an open descriptor of this process leads to, as /proc/self/fd shows it.
std::optional<std::string> descriptor_path(int fd);

}  // namespace orvik::platform
