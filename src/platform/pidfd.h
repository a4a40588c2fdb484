// Process descriptors through the system calls themselves. Debian 12's libc header for them (before
// 2.36-9+deb12u15) declares its functions without C linkage, so C++ that includes it cannot link;
// nothing here includes it.
#pragma once

#include <sys/types.h>

namespace orvik::platform {

// A descriptor that refers to the process `pid` (readable once it has ended), or -1 with errno set.
int pidfd_open(pid_t pid, unsigned int flags);

// Sends `signal` to the process `pidfd` refers to; 0, or -1 with errno set.
int pidfd_send_signal(int pidfd, int signal);

}  // namespace orvik::platform
