// 64-bit FNV-1a (offset basis 0xcbf29ce484222325, prime 0x100000001b3).
#pragma once

#include <cstdint>
#include <string_view>

namespace orvik {

constexpr std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace orvik
