#include "fixtures.h"

#include <gtest/gtest.h>

#include "security_suite/test_string.h"
#include "support/fake_programs.h"

namespace orvik::security_suite::testing {

std::string test_bytes() { return std::string(test_string()); }

std::uint64_t bytes_read_so_far() {
  const std::string io = orvik::testing::read_file("/proc/self/io", orvik::testing::IfMissing::fail);
  const auto at = io.find("rchar: ");
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}
ScopedWorkingFolder::~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }

}  // namespace orvik::security_suite::testing
