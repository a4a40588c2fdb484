#include "security_suite/held_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "platform/open_readable.h"
#include "platform/system_info/memory.h"
#include "security_suite/original_folder.h"

namespace orvik::security_suite {
namespace {

// Half of MemAvailable; no limit when /proc/meminfo does not say (the reader gives 0 then).
std::uint64_t holdable_bytes() {
  const std::uint64_t available = platform::system_info::read_memory().available;
  return available == 0 ? std::numeric_limits<std::uint64_t>::max() : available / 2;
}

// Hands every chunk of `fd` to `take` until the end of the file; false on a read error or when
// `take` refuses a chunk.
template <class Take>
bool read_chunks(int fd, Take take) {
  std::array<char, 64 * 1024> chunk;
  while (true) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!take(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) return false;
  }
}

}  // namespace

std::optional<QuarantinedFile> read_held_file(std::string_view path) {
  const auto opened = platform::open_readable(path);
  if (opened.kind != platform::Readable::Kind::file) return std::nullopt;
  const std::uint64_t limit = holdable_bytes();
  if (static_cast<std::uint64_t>(opened.info.st_size) > limit) return std::nullopt;
  QuarantinedFile held{.original = std::string(path),
                       .data = {},
                       .mode = opened.info.st_mode & 0777,
                       .owner = opened.info.st_uid,
                       .group = opened.info.st_gid,
                       .folder = mark_original_folder(path)};
  try {
    held.data.reserve(static_cast<std::size_t>(opened.info.st_size));
    const bool whole = read_chunks(opened.fd.get(), [&](std::string_view chunk) {
      if (held.data.size() + chunk.size() > limit) return false;
      held.data.append(chunk);
      return true;
    });
    if (!whole) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return held;
}

bool holds_exactly(int folder_fd, const std::string& name, std::string_view bytes) {
  struct stat folder {};
  if (fstat(folder_fd, &folder) != 0) return false;
  const auto opened = platform::open_readable_at(folder_fd, name.c_str(), DT_UNKNOWN, folder.st_dev);
  if (opened.kind != platform::Readable::Kind::file) return false;
  if (static_cast<std::uint64_t>(opened.info.st_size) != bytes.size()) return false;
  std::size_t at = 0;
  const bool same = read_chunks(opened.fd.get(), [&](std::string_view chunk) {
    if (bytes.substr(at, chunk.size()) != chunk) return false;
    at += chunk.size();
    return true;
  });
  return same && at == bytes.size();
}

}  // namespace orvik::security_suite
