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

void append_json_text(std::string& out, std::string_view bytes) {
  if (is_ascii(bytes))
    out.append(bytes);
  else
    out.append(decode_utf8_lossy(bytes));
}

std::optional<EntryFacts> read_entry_facts(int folder_fd, const char* name) {
  struct statx own, target;
  if (::statx(folder_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted_fields, &own) != 0)
    return std::nullopt;
  const bool link = S_ISLNK(own.stx_mode);
  const struct statx& described =
      link && ::statx(folder_fd, name, AT_NO_AUTOMOUNT, wanted_fields, &target) == 0 ? target : own;
  EntryFacts facts;
  facts.dir = S_ISDIR(described.stx_mode);
  facts.link = link;
  facts.readonly = (described.stx_mode & 0222) == 0;
  facts.size = facts.dir ? 0 : described.stx_size;
  facts.modified = seconds_or_zero(described.stx_mtime);
  facts.created = (described.stx_mask & STATX_BTIME) ? seconds_or_zero(described.stx_btime) : 0;
  return facts;
}

void append_extension(std::string& out, std::string_view name) {
  if (const auto extension = split_extension(name).extension) append_unicode_lowercase(out, *extension);
}

namespace {

// The entry `name` of `folder_fd` (a name, or a whole path against AT_FDCWD), told as `path`
// whose final name is `final`.
std::optional<FileEntry> describe(int folder_fd, const std::string& name, std::string path,
                                  std::optional<std::string_view> final) {
  auto facts = read_entry_facts(folder_fd, name.c_str());
  if (!facts) return std::nullopt;
  FileEntry entry;
  entry.facts = *facts;
  entry.name = json_text(final.value_or(path));
  entry.path = is_ascii(path) ? std::move(path) : decode_utf8_lossy(path);
  if (final) append_extension(entry.ext, entry.name);
  entry.hidden = final && final->starts_with('.');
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

Json to_json(const FileEntry& entry) {
  // Filled in place, keys in their order at the end: a plain emplace searches the map for each.
  Json json(Json::value_t::object);
  auto& object = json.get_ref<Json::object_t&>();
  object.emplace_hint(object.end(), "created", entry.facts.created);
  object.emplace_hint(object.end(), "dir", entry.facts.dir);
  object.emplace_hint(object.end(), "ext", entry.ext);
  object.emplace_hint(object.end(), "hidden", entry.hidden);
  object.emplace_hint(object.end(), "link", entry.facts.link);
  object.emplace_hint(object.end(), "modified", entry.facts.modified);
  object.emplace_hint(object.end(), "name", entry.name);
  object.emplace_hint(object.end(), "path", entry.path);
  object.emplace_hint(object.end(), "readonly", entry.facts.readonly);
  object.emplace_hint(object.end(), "size", entry.facts.size);
  return json;
}

void write_file_entry(JsonWriter& out, const EntryFacts& facts, const EntryTexts& texts) {
  out.begin_object();
  out.key<"created">().number(facts.created);
  out.key<"dir">().boolean(facts.dir);
  out.key<"ext">().string(texts.ext);
  out.key<"hidden">().boolean(texts.hidden);
  out.key<"link">().boolean(facts.link);
  out.key<"modified">().number(facts.modified);
  out.key<"name">().string(texts.name);
  out.key<"path">().string(texts.path);
  out.key<"readonly">().boolean(facts.readonly);
  out.key<"size">().number(facts.size);
  out.end_object();
}

std::optional<Json> entry_to_json(const std::string& path) {
  auto entry = read_file_entry(path);
  if (!entry) return std::nullopt;
  return to_json(*entry);
}

}  // namespace orvik::file_manager
