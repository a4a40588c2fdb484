// The parts of a regular file that hold data, its holes skipped.
//
// A sparse file (a virtual-disk image, a database's preallocated space) reads as zeros where it
// has holes; lseek's SEEK_DATA and SEEK_HOLE tell where they are, so a reader or a copy touches
// only what is stored.
//
//   platform::DataRuns runs(fd, info.st_size, info.st_blocks);
//   while (auto run = runs.next()) {
//     if (!*run) break;  // past the last run
//     read from (*run)->begin up to (*run)->end ...
//   }
#pragma once

#include <sys/types.h>

#include <optional>

#include "util/result.h"

namespace orvik::platform {

struct DataRun {
  off_t begin = 0;
  std::optional<off_t> end;  // none: on to wherever the file ends
};

class DataRuns {
 public:
  // The runs of the file open as `fd`, whose fstat gave `size` and `blocks`. A file with as many
  // blocks as bytes has no hole worth skipping, and a file system that cannot tell its holes has
  // none to show: either way the file is one run from 0 to its end.
  DataRuns(int fd, off_t size, blkcnt_t blocks);

  // The next run, in order; none after the last (also when the file is all hole). The operating
  // system's text when lseek fails after the first run was given.
  Result<std::optional<DataRun>> next();

 private:
  int fd_;
  off_t offset_ = 0;
  bool whole_;
  bool done_ = false;
};

}  // namespace orvik::platform
