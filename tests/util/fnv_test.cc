#include "util/fnv.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

static_assert(fnv1a_64("") == 0xcbf29ce484222325ull, "usable at compile time");

TEST(Fnv1a64, KnownValues) {
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
}

// Other programs of the suite name the sign-in folder from the low 32 bits computed in 32-bit
// arithmetic; both ways must give the same bits, bytes of 0x80 and above included.
TEST(Fnv1a64, LowBitsMatchTheThirtyTwoBitLoop) {
  for (std::string_view home : {"", "/root", "/home/\xda\xa9\xd8\xa7\xd8\xb1\xd8\xa8\xd8\xb1", "/home/a b"}) {
    std::uint32_t hash = 0x84222325u;
    for (unsigned char byte : home) hash = (hash ^ byte) * 0x1b3u;
    EXPECT_EQ(static_cast<std::uint32_t>(fnv1a_64(home)), hash) << home;
  }
}

}  // namespace
}  // namespace orvik
