/*
 * Pins the full error text that callers see: the system's message, then the code in brackets, also
 * for zero, negative and unknown codes.
 */
#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orvik::platform {
namespace {

TEST(OsErrorText, SystemMessageThenCode) {
  struct Case {
    int code;
    const char* text;
  };
  for (const Case& c : {
           Case{ENOENT, "No such file or directory (os error 2)"},
           Case{EACCES, "Permission denied (os error 13)"},
           Case{ENOSPC, "No space left on device (os error 28)"},
           Case{0, "Success (os error 0)"},
           Case{-1, "Unknown error -1 (os error -1)"},
           Case{99999, "Unknown error 99999 (os error 99999)"},
       }) {
    EXPECT_EQ(os_error_text(c.code), c.text) << c.code;
  }
}

TEST(OsErrorText, LastErrorReadsErrno) {
  // Set directly before the call, since a library call in between may change errno.
  errno = EEXIST;
  EXPECT_EQ(last_os_error(), "File exists (os error 17)");
}

}  // namespace
}  // namespace orvik::platform
