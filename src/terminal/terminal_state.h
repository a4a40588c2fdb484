// The terminal family's managed state and what one open terminal is made of.
//
// An entry's parts are shared with the terminal's thread (see pty_reader.h), which alone reads
// the output, signals and reaps the shell, and writes what pty_write had to queue.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/unique_fd.h"
#include "terminal/pty_writer.h"
#include "util/result.h"

namespace orvik::terminal {

// What wakes a terminal's thread: a kill (or takeover), a queued write, a receipt of a delivered
// "pty-data". Receipts still out keep it, so one arriving after the thread ended touches nothing
// else; its eventfd closes with the last holder.
struct Wakeup {
  platform::UniqueFd eventfd;
  std::atomic<std::uint64_t> delivered = 0;  // receipts of "pty-data" events so far
  std::atomic<bool> stopping = false;

  void wake() const;
};

struct ShellProcess {
  pid_t pid = -1;  // also its process group's number while it is not reaped
  platform::UniqueFd pidfd;
};

struct PtyTerminal {
  std::shared_ptr<platform::UniqueFd> master;  // closed when the entry and the thread let go
  std::shared_ptr<PtyWriter> writer;
  std::shared_ptr<ShellProcess> child;
  std::shared_ptr<Wakeup> wakeup;
};

struct TerminalState {
  std::unordered_map<std::uint32_t, PtyTerminal> terminals;
  std::uint32_t next_id = 0;  // the last id given out; the next is one more, wrapping to 0
};

TerminalState build_terminal_state();

// Whether the panel address names the terminal edition: it contains "app/terminal" anywhere.
bool is_terminal_app(std::string_view panel_url);
// The family's edition check: "terminal commands are only available in the Terminal app".
Status require_terminal_app(std::string_view panel_url);

}  // namespace orvik::terminal
