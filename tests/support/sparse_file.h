// Sparse files for the tests of readers and copies that skip holes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvik::testing {

// A sparse file of `size` bytes that holds `bytes` at each offset given, and zeros elsewhere.
void write_sparse(const std::filesystem::path& file, off_t size,
                  const std::vector<std::pair<off_t, std::string>>& pieces);

}  // namespace orvik::testing
