// The template part of file_io.h.
#pragma once

#include <algorithm>
#include <vector>

namespace orvik::sendal {

inline constexpr std::size_t io_block_bytes = 1 << 20;

template <class Use>
Status for_each_block(int fd, std::uint64_t offset, std::uint64_t size, Use&& use) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, io_block_bytes)));
  while (size > 0) {
    std::span<std::uint8_t> part(block.data(),
                                 static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size())));
    if (auto read = read_exact(fd, offset, part); !read) return read;
    if (auto used = use(std::span<const std::uint8_t>(part), offset); !used) return used;
    offset += part.size();
    size -= part.size();
  }
  return ok();
}

}  // namespace orvik::sendal
