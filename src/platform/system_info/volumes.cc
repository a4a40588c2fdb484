#include "platform/system_info/volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <map>
#include <system_error>

#include "platform/mounts.h"
#include "platform/system_info/files.h"

namespace orvik::platform::system_info {

namespace fs = std::filesystem;

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The device a /dev path names, with its links followed inside `root`.
fs::path resolved_device(const fs::path& root, const std::string& source) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(under(root, source), error);
  return error ? under(root, source) : path;
}

std::string label_of(const fs::path& root, const fs::path& device) {
  const fs::path labels = under(root, "/dev/disk/by-label");
  std::error_code error;
  for (fs::directory_iterator it(labels, error), end; !error && it != end; it.increment(error)) {
    std::error_code target_error;
    const fs::path target = fs::weakly_canonical(it->path(), target_error);
    if (!target_error && target == device) return decode_hex_escapes(it->path().filename().string());
  }
  return {};
}

struct DriveFacts {
  std::string kind = "Unknown(-1)";
  bool removable = false;
};

// The whole disk of a partition is the folder above the partition's own in sysfs.
DriveFacts drive_of(const fs::path& root, const fs::path& device) {
  std::error_code error;
  fs::path block = fs::canonical(under(root, "/sys/class/block/" + device.filename().string()), error);
  if (error) return {};
  if (fs::exists(block / "partition")) block = block.parent_path();
  DriveFacts facts;
  if (auto rotational = read_number_file(block / "queue" / "rotational"))
    facts.kind = *rotational == 1 ? "HDD" : *rotational == 0 ? "SSD" : facts.kind;
  facts.removable = read_number_file(block / "removable").value_or(0) == 1;
  return facts;
}

}  // namespace

std::string decode_hex_escapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex_value(text[i + 2]) >= 0 &&
        hex_value(text[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3])));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<Volume> list_volumes(const fs::path& root) {
  std::vector<MountEntry> chosen;
  std::map<dev_t, std::size_t> index;
  for (MountEntry& entry : read_mounts(under(root, "/proc/self/mountinfo"))) {
    if (!entry.source.starts_with("/dev/") || entry.fs_type == "squashfs") continue;
    auto [it, inserted] = index.emplace(entry.device, chosen.size());
    if (inserted)
      chosen.push_back(std::move(entry));
    else if (chosen[it->second].root != "/" && entry.root == "/")
      chosen[it->second] = std::move(entry);
  }
  std::vector<Volume> volumes;
  for (const MountEntry& entry : chosen) {
    const fs::path device = resolved_device(root, entry.source);
    const DriveFacts drive = drive_of(root, device);
    Volume volume{.name = label_of(root, device),
                  .fs = entry.fs_type,
                  .mount = entry.mount_point,
                  .kind = drive.kind,
                  .removable = drive.removable,
                  .device = entry.device};
    refresh_space(root, volume);
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

bool refresh_space(const fs::path& root, Volume& volume) {
  const fs::path mount = under(root, volume.mount);
  struct stat info {};
  if (::stat(mount.c_str(), &info) != 0 || info.st_dev != volume.device) return false;
  struct statvfs space {};
  if (::statvfs(mount.c_str(), &space) != 0) return false;
  volume.total = static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize;
  volume.free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
  return true;
}

}  // namespace orvik::platform::system_info
