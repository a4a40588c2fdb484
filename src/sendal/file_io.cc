#include "sendal/file_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

Status replace_with_copy(const std::filesystem::path& from, const std::filesystem::path& target,
                         unsigned mode) {
  auto source = open_file(from, O_RDONLY | O_NONBLOCK);
  if (!source) return fail(source.error());
  auto size = regular_file_size(source->get());
  if (!size) return fail(size.error());
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  UniqueFd copy(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!copy) return fail(last_os_error());
  auto copied = copy_bytes(source->get(), *size, copy.get());
  Status done = !copied                                                ? Status(fail(copied.error()))
                : *copied != *size                                     ? Status(fail("the file ended early"))
                : ::fchmod(copy.get(), static_cast<mode_t>(mode)) != 0 ? Status(fail(last_os_error()))
                                                                       : copy.close();
  if (done && ::rename(temporary.c_str(), target.c_str()) != 0) done = fail(last_os_error());
  if (!done) ::unlink(temporary.c_str());
  return done;
}

Result<std::uint64_t> regular_file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(last_os_error());
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace orvik::sendal
