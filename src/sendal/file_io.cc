#include "sendal/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace orvik::sendal {

using platform::last_os_error;

Result<UniqueFd> open_file(const std::filesystem::path& path, int flags, unsigned mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(last_os_error());
  return UniqueFd(fd);
}

Status read_exact(int fd, std::uint64_t offset, std::span<std::uint8_t> into) {
  while (!into.empty()) {
    ssize_t n = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error());
    }
    if (n == 0) return fail("the file ended early");
    into = into.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return ok();
}

Result<std::uint64_t> copy_bytes(int from, std::uint64_t size, int to) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, io_block_bytes)));
  std::uint64_t copied = 0;
  while (copied < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, block.size()));
    ssize_t n = ::pread(from, block.data(), want, static_cast<off_t>(copied));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error());
    }
    if (n == 0) break;
    if (auto wrote = write_all(to, std::span(block.data(), static_cast<std::size_t>(n))); !wrote) {
      return fail(wrote.error());
    }
    copied += static_cast<std::uint64_t>(n);
  }
  return copied;
}

Result<std::uint64_t> regular_file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(last_os_error());
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace orvik::sendal
