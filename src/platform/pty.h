// Programs started inside a pseudo terminal of their own, the way a terminal emulator starts a
// shell: the program leads a new session whose controlling terminal is the pseudo terminal's
// second side, and this process keeps the controlling side (`master`).
//
// Every descriptor is close-on-exec from the moment it is made, so a start on another thread
// leaks none of them. The child gets descriptors 0-2 on the terminal and no other, every signal
// at its default with none blocked, the folder asked for, and this process's environment with
// the variables given replacing their namesakes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace orvik::platform {

struct PtySize {
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
};

struct PtyCommand {
  // A text with a slash is taken as it is, others are looked up in the absolute folders of PATH;
  // a relative text is made absolute against this process's current folder, so `cwd` does not
  // change what it names.
  std::string program;
  std::vector<std::string> args;  // after argv[0], which is `program`
  std::string cwd;                // the folder the program starts in
  std::vector<std::pair<std::string, std::string>> env;
};

// The step that failed, for the caller's wording, with the operating system's text.
enum class PtyStep {
  pipe,      // the start-status pipe could not be made
  terminal,  // the pseudo terminal could not be opened or set up
  start,     // the program was not found, the fork failed, or the child could not exec it
  handle,    // the process handle (pidfd) could not be opened
};
struct PtyFailure {
  PtyStep step;
  std::string os_text;
};

struct PtyChild {
  UniqueFd master;  // non-blocking, read and write
  pid_t pid = -1;   // also the number of its process group and session
  UniqueFd pidfd;   // readable once the child has ended
};

// Opens a pseudo terminal of `size` (pixel sizes 0), its line discipline set for UTF-8 input
// (IUTF8), and starts the command in it. A failure after the fork kills and reaps the child
// before answering, so no start leaves a process behind.
std::expected<PtyChild, PtyFailure> start_in_pty(const PtyCommand& command, PtySize size);

// Gives the terminal a new size (pixel sizes 0); the operating system's text on failure.
Status resize_pty(int master, PtySize size);

}  // namespace orvik::platform
