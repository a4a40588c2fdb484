#include "platform/open_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "platform/mounts.h"
#include "platform/unique_fd.h"

namespace orvik::platform {
namespace {

constexpr std::string_view deleted_mark = " (deleted)";

// The next field of `rest` up to a space, taking it (and that one space) off `rest`.
std::string_view take_field(std::string_view& rest) {
  const std::size_t space = rest.find(' ');
  const std::string_view field = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return field;
}

template <class Number>
bool read_number(std::string_view text, Number& out, int base) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

std::optional<FileId> read_device_and_inode(std::string_view device, std::string_view inode) {
  const std::size_t colon = device.find(':');
  unsigned major_number = 0, minor_number = 0;
  ino_t inode_number = 0;
  if (colon == std::string_view::npos || !read_number(device.substr(0, colon), major_number, 16) ||
      !read_number(device.substr(colon + 1), minor_number, 16) || !read_number(inode, inode_number, 10))
    return std::nullopt;
  return FileId{makedev(major_number, minor_number), inode_number};
}

bool is_process_id(std::string_view name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string> folder_names(int folder) {
  std::vector<std::string> names;
  const int stream_fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (stream_fd < 0) return names;
  DIR* stream = fdopendir(stream_fd);
  if (stream == nullptr) {
    close(stream_fd);
    return names;
  }
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(stream);
  return names;
}

std::optional<std::string> read_link_at(int folder, const char* name) {
  char target[PATH_MAX + 1];
  const ssize_t length = readlinkat(folder, name, target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

// The link `name` in `folder` (a process's cwd, or one of its descriptors): what it leads to.
void hold_link_target(OpenFiles& held, int folder, const char* name) {
  struct stat info {};
  if (fstatat(folder, name, &info, 0) == 0) held.hold(file_id_of(info));
  auto target = read_link_at(folder, name);
  if (target && target->starts_with('/') && !target->ends_with(deleted_mark))
    held.hold_path(std::move(*target));
}

std::string read_whole(int fd) {
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

void hold_mapped_files(OpenFiles& held, int process) {
  UniqueFd maps(openat(process, "maps", O_RDONLY | O_CLOEXEC));
  if (!maps) return;
  const std::string text = read_whole(maps.get());
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    auto mapped = parse_maps_line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!mapped) continue;
    held.hold(mapped->id);
    if (!mapped->deleted) held.hold_path(std::move(mapped->path));
  }
}

void read_process(OpenFiles& held, int process) {
  for (const char* link : {"cwd", "root", "exe"}) hold_link_target(held, process, link);
  UniqueFd descriptors(openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptors) {
    for (const auto& name : folder_names(descriptors.get()))
      hold_link_target(held, descriptors.get(), name.c_str());
  }
  hold_mapped_files(held, process);
}

}  // namespace

bool OpenFiles::holds_path(std::string_view path) const { return paths_.contains(path); }

bool OpenFiles::holds_path_within(std::string_view folder) const {
  if (holds_path(folder)) return true;
  std::string below(folder);
  if (!below.ends_with('/')) below += '/';
  auto next = paths_.lower_bound(below);
  return next != paths_.end() && next->starts_with(below);
}

std::optional<MappedFile> parse_maps_line(std::string_view line) {
  // address perms offset major:minor inode [padding] path
  std::string_view rest = line;
  take_field(rest);
  take_field(rest);
  take_field(rest);
  const std::string_view device = take_field(rest);
  const std::string_view inode = take_field(rest);
  auto id = read_device_and_inode(device, inode);
  const std::size_t path_start = rest.find_first_not_of(' ');
  if (!id || id->inode == 0 || path_start == std::string_view::npos) return std::nullopt;
  std::string_view path = rest.substr(path_start);
  const bool deleted = path.ends_with(deleted_mark);
  if (deleted) path.remove_suffix(deleted_mark.size());
  return MappedFile{*id, decode_octal_escapes(path), deleted};
}

OpenFiles read_open_files(const std::filesystem::path& proc) {
  OpenFiles held;
  UniqueFd proc_fd(open(proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!proc_fd) return held;
  for (const auto& name : folder_names(proc_fd.get())) {
    if (!is_process_id(name)) continue;
    UniqueFd process(openat(proc_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (process) read_process(held, process.get());
  }
  return held;
}

std::optional<std::string> descriptor_path(int fd) {
  return read_link_at(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str());
}

}  // namespace orvik::platform
