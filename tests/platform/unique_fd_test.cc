#include "platform/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace orvik::platform {
namespace {

TEST(UniqueFd, WritesEverythingThroughShortWrites) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  UniqueFd reader(ends[0]), writer(ends[1]);
  // Far more than a pipe holds, so the writes come back short while the reader catches up.
  const std::string bytes(1 << 22, 'x');
  std::string got;
  std::thread drain([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader.get(), buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  });
  EXPECT_TRUE(write_all(writer.get(), bytes));
  EXPECT_TRUE(writer.close());
  drain.join();
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(writer);

  int fd = ::dup(reader.get());
  UniqueFd moved(fd);
  UniqueFd into = std::move(moved);
  EXPECT_FALSE(moved);
  EXPECT_EQ(into.get(), fd);
  EXPECT_EQ(into.release(), fd);
  EXPECT_EQ(::close(fd), 0);
}

TEST(UniqueFd, AFailedWriteGivesTheSystemsText) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  UniqueFd reader(ends[0]);
  EXPECT_EQ(write_all(reader.get(), std::string_view("x")).error(), "Bad file descriptor (os error 9)");
}

}  // namespace
}  // namespace orvik::platform
