#include "file_manager/file_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "util/numbered_name.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {
namespace {

constexpr unsigned wanted_fields = STATX_BASIC_STATS | STATX_BTIME;

std::uint64_t seconds_or_zero(const statx_timestamp& time) {
  return time.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(time.tv_sec);
}

bool is_ascii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string json_text(std::string_view bytes) {
  return is_ascii(bytes) ? std::string(bytes) : decode_utf8_lossy(bytes);
}

namespace {

// The entry `name` of `folder_fd` (a name, or a whole path against AT_FDCWD), told as `path`
// whose final name is `final`.
std::optional<FileEntry> describe(int folder_fd, const std::string& name, std::string path,
                                  std::optional<std::string_view> final) {
  struct statx own, target;
  if (::statx(folder_fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted_fields, &own) != 0)
    return std::nullopt;
  const bool link = S_ISLNK(own.stx_mode);
  const struct statx& described =
      link && ::statx(folder_fd, name.c_str(), AT_NO_AUTOMOUNT, wanted_fields, &target) == 0 ? target : own;

  FileEntry entry;
  entry.name = json_text(final.value_or(path));
  entry.path = is_ascii(path) ? std::move(path) : decode_utf8_lossy(path);
  if (final) {
    if (const auto extension = split_extension(entry.name).extension)
      entry.ext = unicode_lowercase(*extension);
  }
  entry.dir = S_ISDIR(described.stx_mode);
  entry.link = link;
  entry.hidden = final && final->starts_with('.');
  entry.readonly = (described.stx_mode & 0222) == 0;
  entry.size = entry.dir ? 0 : described.stx_size;
  entry.modified = seconds_or_zero(described.stx_mtime);
  entry.created = (described.stx_mask & STATX_BTIME) ? seconds_or_zero(described.stx_btime) : 0;
  return entry;
}

}  // namespace

std::optional<FileEntry> read_file_entry_at(int folder_fd, const std::string& name, std::string path) {
  // A listed name is its path's final name ("." and ".." are never listed).
  return describe(folder_fd, name, std::move(path), name);
}

std::optional<FileEntry> read_file_entry(const std::string& path) {
  return describe(AT_FDCWD, path, path, final_name(posix_path_rules, path));
}

Json to_json(FileEntry entry) {
  // Filled in place, keys in their order at the end: a braced Json list copies every value once
  // more, and a plain emplace searches the map for each key.
  Json json(Json::value_t::object);
  auto& object = json.get_ref<Json::object_t&>();
  object.emplace_hint(object.end(), "created", entry.created);
  object.emplace_hint(object.end(), "dir", entry.dir);
  object.emplace_hint(object.end(), "ext", std::move(entry.ext));
  object.emplace_hint(object.end(), "hidden", entry.hidden);
  object.emplace_hint(object.end(), "link", entry.link);
  object.emplace_hint(object.end(), "modified", entry.modified);
  object.emplace_hint(object.end(), "name", std::move(entry.name));
  object.emplace_hint(object.end(), "path", std::move(entry.path));
  object.emplace_hint(object.end(), "readonly", entry.readonly);
  object.emplace_hint(object.end(), "size", entry.size);
  return json;
}

std::optional<Json> entry_to_json(const std::string& path) {
  auto entry = read_file_entry(path);
  if (!entry) return std::nullopt;
  return to_json(std::move(*entry));
}

}  // namespace orvik::file_manager
