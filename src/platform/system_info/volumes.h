// Disk volumes: the mounted block devices of mountinfo, with their labels, drive kinds and sizes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik::platform::system_info {

// Texts are the system's bytes, not necessarily UTF-8.
struct Volume {
  std::string name;   // the /dev/disk/by-label name of its device, or ""
  std::string fs;     // the file-system type
  std::string mount;  // the mount point
  std::string kind;   // "HDD", "SSD" or "Unknown(-1)" from the whole disk's rotational flag
  bool removable = false;
  std::uint64_t total = 0;  // bytes
  std::uint64_t free = 0;   // bytes available to unprivileged users
  dev_t device = 0;
};

// One volume per device number of the mounts whose source is under /dev/ (squashfs images left
// out): the mount of the device's root when there is one, else its first mount (a btrfs system
// volume is mounted from a subvolume). In the order the devices first appear.
std::vector<Volume> list_volumes(const std::filesystem::path& root = {});

// Reads the volume's size and free space again; false, leaving them, when the mount point cannot
// be read or no longer holds the volume's device (it was unmounted, leaving its folder on the
// parent file system).
bool refresh_space(const std::filesystem::path& root, Volume& volume);

// `text` with each "\xNN" (two hexadecimal digits) turned into its byte, as udev writes labels.
std::string decode_hex_escapes(std::string_view text);

}  // namespace orvik::platform::system_info
