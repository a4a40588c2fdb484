// Cases under a file-size limit (ulimit -f). The body runs in a child process that starts as the
// program does (platform/file_size_signal.h) and then may write files of at most `bytes`; the
// calling test fails when the body fails (an EXPECT or ASSERT in it) or the child dies, by
// SIGXFSZ for one.
//
//   run_under_file_size_limit(4096, [&] {
//     EXPECT_EQ(text_of(copy(big)), "error: File too large (os error 27)");
//   });
#pragma once

#include <sys/resource.h>

#include <functional>

namespace orvik::testing {

void run_under_file_size_limit(rlim_t bytes, const std::function<void()>& body);

}  // namespace orvik::testing
