/*
 * Sets the file's length with ftruncate and then writes only the given pieces, so the ranges
 * between them stay holes; a piece that ends past `size` makes the file longer.
 */
#include "support/sparse_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvik::testing {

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

}  // namespace orvik::testing
