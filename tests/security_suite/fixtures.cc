#include "fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "security_suite/test_string.h"
#include "support/fake_programs.h"

namespace orvik::security_suite::testing {

std::string test_bytes() { return std::string(test_string()); }

void write_sparse(const std::filesystem::path& file, off_t size,
                  const std::vector<std::pair<off_t, std::string>>& pieces) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << file;
  EXPECT_EQ(ftruncate(fd, size), 0);
  for (const auto& [offset, bytes] : pieces) {
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  }
  close(fd);
}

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
