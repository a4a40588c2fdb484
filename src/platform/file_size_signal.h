// How the program meets a file-size limit (ulimit -f, prlimit --fsize).
#pragma once

namespace orvik::platform {

// Makes a write past the limit fail with "File too large" instead of ending the whole program
// with SIGXFSZ, so the failing command cleans up and answers like any other failed write. Called
// first thing at start; the programs the shell starts get the default action back (process.h,
// pty.h).
void ignore_file_size_signal();

}  // namespace orvik::platform
