/*
 * Runs a test body in a forked child that, under root, first gives up the two capabilities that
 * override file modes. The child reports back through its exit code alone: 0 for passed, 1 for
 * failed, 3 when the capabilities could not be dropped.
 */
#include "support/no_dac.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace orvik::testing {

namespace {

constexpr int dropped[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// False with the reason printed when the capabilities could not be dropped.
bool drop_dac_capabilities() {
  for (int cap : dropped) {
    // Without this, a program the body executes as root could gain the capabilities again.
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
      std::fprintf(stderr, "cannot drop capability %d from the bounding set: %s\n", cap,
                   std::strerror(errno));
      return false;
    }
  }
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : dropped) {
    // Capabilities are bits spread over 32-bit words: CAP_DAC_READ_SEARCH is 2, so word 0 loses
    // bit 2.
    const unsigned mask = ~(1u << (cap % 32));
    data[cap / 32].effective &= mask;
    data[cap / 32].permitted &= mask;
    data[cap / 32].inheritable &= mask;
  }
  if (::syscall(SYS_capset, &header, data) != 0) {
    std::fprintf(stderr, "cannot drop the DAC capabilities: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool running_as_root() { return ::geteuid() == 0; }

void run_without_dac(const std::function<void()>& body) {
  // Text still buffered here would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
  if (child == 0) {
    if (running_as_root() && !drop_dac_capabilities()) ::_exit(3);
    body();
    // _exit does not flush stdio, so the body's failure messages would be lost.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is tried again.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the body without DAC capabilities died by signal " << WTERMSIG(status);
  } else {
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << (WEXITSTATUS(status) == 3 ? "the DAC capabilities could not be dropped"
                                     : "the body without DAC capabilities failed");
  }
}

}  // namespace orvik::testing
