// Starting a planned shell in a pseudo terminal of its own, with the failure texts the page gets.
#pragma once

#include "platform/pty.h"
#include "terminal/spawn_plan.h"
#include "util/result.h"

namespace orvik::terminal {

// The shell started, or the page's text: "failed to create a pipe", "failed to create psuedo
// console: ..." (the OS text), "CreateProcessW `line` in cwd `folder` failed: ..." (lookup, fork
// or exec), "IoError" (no process handle), "invalid encoding for command line argument ..." (a
// NUL in the program). A failure leaves no process behind.
Result<platform::PtyChild> start_shell(const SpawnPlan& plan);

}  // namespace orvik::terminal
