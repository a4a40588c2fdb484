#include "platform/data_runs.h"

#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"

namespace orvik::platform {

DataRuns::DataRuns(int fd, off_t size, blkcnt_t blocks) : fd_(fd), whole_(blocks * 512 >= size) {}

Result<std::optional<DataRun>> DataRuns::next() {
  if (done_) return std::nullopt;
  if (whole_) {
    done_ = true;
    return DataRun{};
  }
  const off_t data = ::lseek(fd_, offset_, SEEK_DATA);
  if (data < 0) {
    const int error = errno;
    done_ = true;
    // ENXIO: no data at or after the offset, only a hole up to the end (or nothing at all).
    if (error == ENXIO) return std::nullopt;
    if (offset_ == 0) return DataRun{};
    return fail(os_error_text(error));
  }
  const off_t hole = ::lseek(fd_, data, SEEK_HOLE);
  if (hole < 0) {
    done_ = true;
    return fail(last_os_error());
  }
  // Every file ends in a hole, so a run never ends at its start; a file system that says so
  // anyway would have the walk go round for ever.
  if (hole <= data) {
    done_ = true;
    return std::nullopt;
  }
  offset_ = hole;
  return DataRun{data, hole};
}

}  // namespace orvik::platform
