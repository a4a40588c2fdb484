// Fixtures of the scanning and quarantine tests. The test string is taken from the suite at run
// time, so that no test source or program holds it in one piece.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/sparse_file.h"

namespace orvik::security_suite::testing {

// The test string as bytes.
std::string test_bytes();

using orvik::testing::write_sparse;

// The process's bytes read so far, from /proc/self/io.
std::uint64_t bytes_read_so_far();

// Changes the working folder for one scope.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace orvik::security_suite::testing
