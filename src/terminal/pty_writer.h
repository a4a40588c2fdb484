// The input side of one terminal: what pty_write hands over, written without ever blocking.
//
// The main thread writes at once while nothing waits; what the terminal does not take yet is
// queued, with the call's Responder, for the terminal's thread to write as the terminal takes it.
// Every write is answered exactly once, in call order: null when all its bytes are in, the
// operating system's text when a write fails (its rest dropped), the error that ended the output
// once it has ended, "no such terminal" when the terminal is killed first.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "framework/command.h"

namespace orvik::terminal {

inline constexpr char no_such_terminal[] = "no such terminal";

class PtyWriter {
 public:
  // Main thread. Writes what `master` takes now; answers unless bytes are left, which are queued.
  // True when the call was queued (the thread must be woken to go on with it).
  bool write(int master, std::string data, const framework::Responder& responder);

  // The terminal's thread.
  bool has_queued() const;
  // Writes queued bytes until the terminal takes no more, answering each write that finishes.
  void write_queued(int master);
  // The output ended with `error`: queued and later writes are answered with it.
  void end_output(const std::string& error);
  // The terminal is gone: queued writes are answered "no such terminal".
  void close();

 private:
  struct Queued {
    std::string bytes;
    std::size_t written = 0;
    framework::Responder responder;
  };

  mutable std::mutex mutex_;
  std::deque<Queued> queue_;
  std::optional<std::string> ended_;
};

}  // namespace orvik::terminal
