// Desktop entry files (the freedesktop key files such as foo.desktop), read for their
// "Desktop Entry" group.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::platform {

class DesktopEntry {
 public:
  // The key's value in the "Desktop Entry" group, escapes undone; "" when absent or not UTF-8.
  std::string string(std::string_view key) const;
  // The same value read whatever its bytes: each sequence that is not UTF-8 becomes U+FFFD.
  std::string text(std::string_view key) const;
  // The key's boolean value ("true" or "false"); false when absent or not a boolean.
  bool boolean(std::string_view key) const;

  struct Keys;  // the parsed file, kept out of this header

 private:
  friend std::optional<DesktopEntry> load_desktop_entry(const std::filesystem::path& file);
  explicit DesktopEntry(std::shared_ptr<const Keys> keys) : keys_(std::move(keys)) {}
  std::shared_ptr<const Keys> keys_;
};

// The entry in `file` (links followed), or none when it is not a regular file, cannot be read or
// is not a key file. The file is opened without blocking and checked before it is read, so a
// FIFO or device under an entry's name is passed over at once.
std::optional<DesktopEntry> load_desktop_entry(const std::filesystem::path& file);

}  // namespace orvik::platform
