#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file_size_signal.h"

namespace orvik::testing {

namespace {

[[noreturn]] void run_limited(rlim_t bytes, const std::function<void()>& body) {
  platform::ignore_file_size_signal();
  const rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
  body();
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

void run_under_file_size_limit(rlim_t bytes, const std::function<void()>& body) {
  // A forked child, not the test run again: the body works on what the test has made so far.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(run_limited(bytes, body), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace orvik::testing
