/*
 * Shows that a body run by run_without_dac is bound by a file's mode bits, even in a test run as
 * root.
 */
#include "support/no_dac.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fake_programs.h"

namespace orvik::testing {
namespace {

TEST(NoDac, ModeBitsBindTheBody) {
  const auto folder = fresh_test_folder("no-dac.");
  const auto file = folder / "locked";
  write_file(file, "secret");
  // Mode 0 shuts out the owner too, so only a process that overrides mode bits could open the
  // file.
  std::filesystem::permissions(file, std::filesystem::perms::none);
  run_without_dac([&] {
    EXPECT_LT(::open(file.c_str(), O_RDONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, EACCES);
  });
  // Only the child gave its rights up.
  if (running_as_root()) {
    EXPECT_EQ(read_file(file), "secret");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvik::testing
