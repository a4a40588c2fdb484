// A regular file's bytes copied into a new file, its holes kept as holes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>

#include "util/result.h"

namespace orvik::file_manager {

class FileDataCopy {
 public:
  // Copies what the file open as `from` (described by `from_info`, its fstat) holds into the
  // empty file open as `to`: only its data runs are written, in the kernel where the two file
  // systems allow it, and a copy that ends in a hole is made as long as the source. A file system
  // that cannot tell its holes is read whole, to its end. The first read or write error is the
  // answer.
  Status copy(int from, int to, const struct stat& from_info);

 private:
  // Each copies from `at` up to `end` (none: the end of the file) and gives where it stopped: at
  // `end`, at the end of the file, or, for the kernel's copy, where it refuses these two files.
  Result<off_t> copy_in_kernel(int from, int to, off_t at, std::optional<off_t> end);
  Result<off_t> copy_by_reading(int from, int to, off_t at, std::optional<off_t> end);

  bool in_kernel_ = true;
  std::unique_ptr<char[]> buffer_;  // made at the first read
};

}  // namespace orvik::file_manager
