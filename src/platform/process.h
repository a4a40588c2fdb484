// Starting external programs: looked up on PATH, arguments passed one by one with no shell.
//
// "Cannot be started" (the program is missing or not executable) is an error value carrying the
// operating system's text, e.g. "No such file or directory (os error 2)"; a program that ran and
// failed is a ProcessExit. Every descriptor the runner opens is close-on-exec. Safe to call from
// any number of threads at once.
//
// A name without a slash is looked up in the absolute folders of this process's PATH (not of a
// PATH given in ProcessOptions::env): an empty or relative entry is skipped, as it would name a
// folder by where the program happens to stand. A name with a slash is taken as it is, and when
// relative, from the working folder if one is given.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace orvik::platform {

using orvik::Result;

// capture: read into ProcessExit; discard: the null device; inherit: this process's own stream.
enum class Output { capture, discard, inherit };
// closed: the child reads end of file at once (the null device, so that no file the child opens
// lands on descriptor 0); inherit: this process's standard input.
enum class Input { closed, inherit };

struct ProcessOptions {
  Output out = Output::capture;
  Output err = Output::discard;
  Input in = Input::closed;
  std::optional<std::string> working_dir = {};
  // Variables set (or, with no value, removed) in the child's environment.
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
};

struct ProcessExit {
  std::optional<int> code;    // the exit code, when it exited
  std::optional<int> signal;  // the signal that ended it, when one did
  std::string out;            // standard output, when captured (raw bytes)
  std::string err;            // standard error, when captured (raw bytes)

  bool success() const { return code == 0; }
};

// Runs `program` with `args` and waits for it, reading both captured streams together. The child
// gets argv[0] = `program`, the environment of this process with `env` applied, no signal
// blocked, SIGPIPE and SIGXFSZ at their default action, and no descriptor of ours beyond its
// three standard streams. An argument, variable or
// folder holding a NUL cannot be passed on and is refused as "Invalid argument (os error 22)".
Result<ProcessExit> run_process(std::string_view program, std::span<const std::string> args,
                                const ProcessOptions& options = {});

// Starts `program` with `args` and does not wait; the child is reaped in the background, so it
// never stays a zombie. It leads a session (and process group) of its own, so that it outlives a
// hang-up or Ctrl-C of the terminal this program was started from. Standard input, output and
// error go to the null device unless inherited (a stream asked to be captured is discarded).
// Gives the child's process id.
Result<int> start_detached(std::string_view program, std::span<const std::string> args,
                           const ProcessOptions& options = {.out = Output::discard});

// The path of `program` on PATH (a name with a slash is taken as it is), or none when there is
// no executable file by that name.
std::optional<std::string> find_program(std::string_view program);

// The folders programs are looked up in, joined by ":" (empty when PATH has no absolute folder):
// the PATH to hand a program that looks others up by name itself, so that it finds what this
// runner would.
std::string program_search_path();

// The full path of the running program's own executable, or the operating system's text.
Result<std::string> own_executable();

}  // namespace orvik::platform
