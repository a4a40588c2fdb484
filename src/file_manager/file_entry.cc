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

std::optional<FileEntry> read_file_entry_at(int folder_fd, const std::string& name, const std::string& path) {
  struct statx own, target;
  if (::statx(folder_fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted_fields, &own) != 0)
    return std::nullopt;
  const bool link = S_ISLNK(own.stx_mode);
  const struct statx& described =
      link && ::statx(folder_fd, name.c_str(), AT_NO_AUTOMOUNT, wanted_fields, &target) == 0 ? target : own;

  FileEntry entry;
  const std::optional<std::string_view> final = final_name(posix_path_rules, path);
  entry.name = json_text(final.value_or(path));
  entry.path = json_text(path);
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

std::optional<FileEntry> read_file_entry(const std::string& path) {
  return read_file_entry_at(AT_FDCWD, path, path);
}

Json to_json(const FileEntry& entry) {
  return Json{{"created", entry.created}, {"dir", entry.dir},   {"ext", entry.ext},
              {"hidden", entry.hidden},   {"link", entry.link}, {"modified", entry.modified},
              {"name", entry.name},       {"path", entry.path}, {"readonly", entry.readonly},
              {"size", entry.size}};
}

std::optional<Json> entry_to_json(const std::string& path) {
  auto entry = read_file_entry(path);
  if (!entry) return std::nullopt;
  return to_json(*entry);
}

}  // namespace orvik::file_manager
