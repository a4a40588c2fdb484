// The mounted file systems, as /proc/self/mountinfo lists them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::platform {

struct MountEntry {
  dev_t device;      // st_dev of the files on it
  std::string root;  // the folder of the file system mounted here ("/" for all of it)
  std::string mount_point;
  std::string fs_type;
  std::string source;  // "/dev/sda1", "tmpfs", ...
};

// Every mount in the file's order, with the kernel's octal escapes ("\040" for a space) decoded in
// the root, the mount point and the source; empty when the file cannot be read. Lines that do not
// have mountinfo's shape are passed over.
std::vector<MountEntry> read_mounts(const std::filesystem::path& mountinfo = "/proc/self/mountinfo");

// One mountinfo line, or nothing when it does not have the shape.
std::optional<MountEntry> parse_mountinfo_line(std::string_view line);

// `text` with each backslash and three octal digits replaced by that byte, as the kernel writes
// blanks, backslashes and line breaks in mountinfo and maps.
std::string decode_octal_escapes(std::string_view text);

}  // namespace orvik::platform
