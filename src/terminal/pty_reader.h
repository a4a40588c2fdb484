// The thread of one terminal, the only one that reads its output, signals and reaps its shell.
//
// It sends one "pty-data" {data, id} per read, in read order, never cutting a character in two
// (utf8_split.h), and keeps at most max_undelivered_data of them out at a time: it reads again
// as the pages' receipts come in, so output piles up in the terminal, not in memory. When the
// output ends (the last holder closed the terminal) it sends "pty-exit" {id} and answers writes
// with the error that ended it. It also writes what pty_write queued.
//
// It lives until its terminal is killed or taken over (Wakeup::stopping): it then sends
// "pty-exit" unless sent, answers queued writes "no such terminal", hangs up the shell's process
// group while the shell is not reaped, lets go of the master, kills the group if the shell is
// still there 1 s later, reaps it and ends. It never waits on the main thread and never takes
// TerminalState's lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/app.h"
#include "terminal/terminal_state.h"

namespace orvik::terminal {

inline constexpr std::size_t max_undelivered_data = 8;
inline constexpr std::size_t read_buffer_size = 16384;

void pty_reader_thread(framework::AppHandle app, PtyTerminal terminal, std::uint32_t id);

// Starts the thread, never joined; one that cannot be started ends the process.
void start_pty_reader(framework::AppHandle app, PtyTerminal terminal, std::uint32_t id);

}  // namespace orvik::terminal
