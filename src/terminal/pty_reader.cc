#include "terminal/pty_reader.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "platform/os_error.h"
#include "terminal/utf8_split.h"
#include "util/fatal.h"

namespace orvik::terminal {
namespace {

using namespace std::chrono_literals;

constexpr auto kill_grace = 1s;

void drain(int eventfd) {
  std::uint64_t count;
  while (::read(eventfd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Whether the shell ended within `limit`.
bool ended_within(int pidfd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{pidfd, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

class Reader {
 public:
  Reader(framework::AppHandle app, PtyTerminal terminal, std::uint32_t id)
      : app_(std::move(app)), t_(std::move(terminal)), id_(id) {}

  void run() {
    while (!t_.wakeup->stopping.load()) step();
    stop();
  }

 private:
  void step() {
    const bool may_read = output_open_ && sent_ - t_.wakeup->delivered.load() < max_undelivered_data;
    // Once the other side has hung up, what is queued waits for the output's end, which answers it.
    const bool may_write = output_open_ && !hung_up_ && t_.writer->has_queued();
    // A master whose other side is closed reports a hang-up for ever: it is polled only while
    // there is something to do with it.
    const short master_events = static_cast<short>((may_read ? POLLIN : 0) | (may_write ? POLLOUT : 0));
    std::array<pollfd, 3> fds{{{t_.wakeup->eventfd.get(), POLLIN, 0},
                               {reaped_ ? -1 : t_.child->pidfd.get(), POLLIN, 0},
                               {master_events != 0 ? t_.master->get() : -1, master_events, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) return;  // EINTR: look again
    if (fds[0].revents != 0) drain(fds[0].fd);
    if (t_.wakeup->stopping.load()) return;
    if (fds[1].revents != 0) {
      reap(t_.child->pid);
      reaped_ = true;
    }
    const short ready = fds[2].revents;
    if ((ready & POLLHUP) != 0) hung_up_ = true;
    if (may_write && (ready & (POLLOUT | POLLERR | POLLHUP)) != 0) t_.writer->write_queued(t_.master->get());
    if (may_read && (ready & (POLLIN | POLLERR | POLLHUP)) != 0) read_once();
  }

  void read_once() {
    const ssize_t got = ::read(t_.master->get(), buffer_.data(), buffer_.size());
    if (got > 0) {
      pending_.append(buffer_.data(), static_cast<std::size_t>(got));
      ++sent_;
      Json payload = {{"data", take_complete_text(pending_)}, {"id", id_}};
      (void)app_->emit_with_receipt("pty-data", payload, [wakeup = t_.wakeup] {
        wakeup->delivered.fetch_add(1);
        wakeup->wake();
      });
      return;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Linux reports EIO once the last holder of the terminal's other side has closed it.
    const int error = got == 0 ? EIO : errno;
    output_open_ = false;
    pending_.clear();
    t_.writer->end_output(platform::os_error_text(error));
    send_exit();
  }

  void send_exit() {
    if (exit_sent_) return;
    exit_sent_ = true;
    (void)app_->emit("pty-exit", Json{{"id", id_}});
  }

  void stop() {
    pending_.clear();
    send_exit();
    t_.writer->close();
    // The group's number is the shell's pid, held only until the shell is reaped; a reaped pid is
    // never signalled. A shell like bash hangs up its jobs in turn.
    if (!reaped_) ::kill(-t_.child->pid, SIGHUP);
    t_.master.reset();
    if (reaped_) return;
    if (!ended_within(t_.child->pidfd.get(), kill_grace)) ::kill(-t_.child->pid, SIGKILL);
    reap(t_.child->pid);
  }

  framework::AppHandle app_;
  PtyTerminal t_;
  const std::uint32_t id_;
  std::array<char, read_buffer_size> buffer_{};
  std::string pending_;
  std::uint64_t sent_ = 0;
  bool output_open_ = true;
  bool exit_sent_ = false;
  bool reaped_ = false;
  bool hung_up_ = false;
};

}  // namespace

void pty_reader_thread(framework::AppHandle app, PtyTerminal terminal, std::uint32_t id) {
  Reader(std::move(app), std::move(terminal), id).run();
}

void start_pty_reader(framework::AppHandle app, PtyTerminal terminal, std::uint32_t id) {
  try {
    std::thread(pty_reader_thread, std::move(app), std::move(terminal), id).detach();
  } catch (const std::system_error& error) {
    fatal(std::string("cannot start a terminal's reader: ") + error.what());
  }
}

}  // namespace orvik::terminal
