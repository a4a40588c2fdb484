#include "file_manager/file_data_copy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/data_runs.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace orvik::file_manager {
namespace {

using platform::last_os_error;

constexpr std::size_t buffer_bytes = 256 * 1024;
constexpr std::size_t kernel_chunk_bytes = std::size_t{1} << 30;

// What copy_file_range answers when it cannot copy between these two files at all (two kinds
// of file system, one without it, an old kernel). Any other failure, a write would meet too.
constexpr int kernel_copy_refusals[] = {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, EBADF, ETXTBSY, EPERM};

bool kernel_copy_refused(int error) {
  return std::ranges::find(kernel_copy_refusals, error) != std::end(kernel_copy_refusals);
}

std::size_t bytes_wanted(off_t at, std::optional<off_t> end, std::size_t most) {
  if (!end) return most;
  return static_cast<std::size_t>(std::min<off_t>(*end - at, static_cast<off_t>(most)));
}

}  // namespace

Status FileDataCopy::copy(int from, int to, const struct stat& from_info) {
  in_kernel_ = true;
  platform::DataRuns runs(from, from_info.st_size, from_info.st_blocks);
  off_t reached = 0;
  while (true) {
    auto run = runs.next();
    if (!run) return fail(run.error());
    if (!*run) break;
    const auto [begin, end] = **run;
    auto stopped = copy_in_kernel(from, to, begin, end);
    if (stopped && !in_kernel_) stopped = copy_by_reading(from, to, *stopped, end);
    if (!stopped) return fail(stopped.error());
    // Read to its end, or cut short while being copied: the copy is as long as what was read.
    if (!end || *stopped < *end) return ok();
    reached = *stopped;
  }
  if (reached < from_info.st_size && ::ftruncate(to, from_info.st_size) != 0) return fail(last_os_error());
  return ok();
}

Result<off_t> FileDataCopy::copy_in_kernel(int from, int to, off_t at, std::optional<off_t> end) {
  while (in_kernel_ && (!end || at < *end)) {
    off_t from_at = at, to_at = at;
    const ssize_t copied =
        ::copy_file_range(from, &from_at, to, &to_at, bytes_wanted(at, end, kernel_chunk_bytes), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && kernel_copy_refused(errno))
      in_kernel_ = false;
    else if (copied < 0)
      return fail(last_os_error());
    else if (copied == 0)
      break;
    else
      at += copied;
  }
  return at;
}

Result<off_t> FileDataCopy::copy_by_reading(int from, int to, off_t at, std::optional<off_t> end) {
  if (!buffer_) buffer_ = std::make_unique<char[]>(buffer_bytes);
  if (::lseek(to, at, SEEK_SET) < 0) return fail(last_os_error());
  while (!end || at < *end) {
    const ssize_t got = ::pread(from, buffer_.get(), bytes_wanted(at, end, buffer_bytes), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(last_os_error());
    if (got == 0) break;
    const std::string_view bytes(buffer_.get(), static_cast<std::size_t>(got));
    if (auto written = platform::write_all(to, bytes); !written) return fail(written.error());
    at += got;
  }
  return at;
}

}  // namespace orvik::file_manager
