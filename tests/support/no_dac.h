// Permission cases under root. CI runs the tests as root, and root passes every mode-bit check
// through CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH; a "permission denied" case runs its body in a
// child that has given both up, so chmod 000 binds it as it binds any user.
//
//   run_without_dac([&] {
//     fs::permissions(dir, fs::perms::none);
//     EXPECT_EQ(list(dir).error(), "Permission denied (os error 13)");
//   });
#pragma once

#include <functional>

namespace orvik::testing {

// Whether the tests run as root (effective uid 0).
bool running_as_root();

// Runs `body` in a forked child and fails the calling test when the body failed (an EXPECT or
// ASSERT in it), died, or could not be started. As root the child first drops CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH from its effective, permitted and bounding sets; otherwise the body runs as
// it is in the child. Other capabilities stay, so the body may still change its uid (setresuid) to
// act as another user. Only the body's verdict comes back: what it changes in its own memory stays
// in the child.
void run_without_dac(const std::function<void()>& body);

}  // namespace orvik::testing
