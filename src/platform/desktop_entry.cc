#include "platform/desktop_entry.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/unique_fd.h"
#include "util/text.h"

namespace orvik::platform {

namespace {

constexpr char entry_group[] = "Desktop Entry";

struct Escape {
  char written;
  char meant;
};
constexpr Escape string_escapes[] = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};

// A string value's escapes undone as GLib undoes them: another escaped character keeps its
// backslash, and a backslash that ends the value is dropped.
std::string undo_escapes(std::string_view value) {
  std::string text;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] != '\\') {
      text += value[at];
      continue;
    }
    if (++at == value.size()) break;
    const auto* escape = std::ranges::find(string_escapes, value[at], &Escape::written);
    if (escape != std::end(string_escapes)) {
      text += escape->meant;
    } else {
      text += '\\';
      text += value[at];
    }
  }
  return text;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return read_to_end(fd.get());
}

}  // namespace

struct DesktopEntry::Keys {
  GKeyFile* file = g_key_file_new();
  Keys() = default;
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;
  ~Keys() { g_key_file_free(file); }
};

std::string DesktopEntry::string(std::string_view key) const {
  const std::string name(key);
  gchar* value = g_key_file_get_string(keys_->file, entry_group, name.c_str(), nullptr);
  if (!value) return {};
  std::string text(value);
  g_free(value);
  return text;
}

std::string DesktopEntry::text(std::string_view key) const {
  // GLib refuses to undo the escapes of a value that is not UTF-8, so the raw value is taken.
  const std::string name(key);
  gchar* value = g_key_file_get_value(keys_->file, entry_group, name.c_str(), nullptr);
  if (!value) return {};
  std::string text = undo_escapes(decode_utf8_lossy(value));
  g_free(value);
  return text;
}

bool DesktopEntry::boolean(std::string_view key) const {
  const std::string name(key);
  return g_key_file_get_boolean(keys_->file, entry_group, name.c_str(), nullptr);
}

std::optional<DesktopEntry> load_desktop_entry(const std::filesystem::path& file) {
  auto bytes = read_regular_file(file);
  if (!bytes) return std::nullopt;
  auto keys = std::make_shared<DesktopEntry::Keys>();
  if (!g_key_file_load_from_data(keys->file, bytes->data(), bytes->size(), G_KEY_FILE_NONE, nullptr))
    return std::nullopt;
  return DesktopEntry(std::move(keys));
}

}  // namespace orvik::platform
