#include "platform/pty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os_error.h"
#include "platform/pidfd.h"
#include "platform/spawn_parts.h"

namespace orvik::platform {
namespace {

std::unexpected<PtyFailure> failed(PtyStep step, int error) {
  return std::unexpected(PtyFailure{step, os_error_text(error)});
}
std::unexpected<PtyFailure> failed(PtyStep step, std::string text) {
  return std::unexpected(PtyFailure{step, std::move(text)});
}

winsize window_size(PtySize size) { return winsize{size.rows, size.cols, 0, 0}; }

struct Terminal {
  UniqueFd master;
  UniqueFd slave;
};

std::expected<Terminal, int> open_terminal(PtySize size) {
  Terminal terminal;
  terminal.master = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal.master) return std::unexpected(errno);
  const int master = terminal.master.get();
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::unexpected(errno);
  terminal.slave = UniqueFd(::ioctl(master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal.slave) return std::unexpected(errno);
  // The page sends UTF-8, so the line editor must erase a whole character, not its last byte.
  termios modes{};
  if (::tcgetattr(terminal.slave.get(), &modes) != 0) return std::unexpected(errno);
  modes.c_iflag |= IUTF8;
  if (::tcsetattr(terminal.slave.get(), TCSANOW, &modes) != 0) return std::unexpected(errno);
  const winsize ws = window_size(size);
  if (::ioctl(master, TIOCSWINSZ, &ws) != 0) return std::unexpected(errno);
  const int flags = ::fcntl(master, F_GETFL);
  if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) return std::unexpected(errno);
  return terminal;
}

// The path to exec, absolute, found before the fork.
Result<std::string> program_path(const std::string& program) {
  auto path = resolve_program(program);
  if (!path) return path;
  std::error_code error;
  auto absolute = std::filesystem::absolute(*path, error);
  if (error) return fail(os_error_text(error.value()));
  return absolute.string();
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  reap(pid);
}

// Only async-signal-safe calls from here to the exec: the other threads of this process did not
// come along, and a lock one of them held stays locked for ever in the child.
[[noreturn]] void report_and_exit(int status_pipe) {
  const int error = errno;
  (void)!::write(status_pipe, &error, sizeof error);
  ::_exit(127);
}

[[noreturn]] void run_child(int slave, int status_pipe, const char* path, char* const* argv,
                            char* const* envp, const char* cwd) {
  if (::login_tty(slave) != 0) report_and_exit(status_pipe);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Descriptors other code of this process left inheritable must not reach the shell; a kernel
  // that cannot say so makes this a failed start rather than a leak.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) report_and_exit(status_pipe);
  if (::chdir(cwd) != 0) report_and_exit(status_pipe);
  ::execve(path, argv, envp);
  report_and_exit(status_pipe);
}

// The child's errno from the status pipe: none when the exec went through (the pipe then closes
// with no data).
std::optional<int> child_start_error(int status_pipe) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(status_pipe, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof error) return error;
  return std::nullopt;
}

}  // namespace

std::expected<PtyChild, PtyFailure> start_in_pty(const PtyCommand& command, PtySize size) {
  auto path = program_path(command.program);
  if (!path) return failed(PtyStep::start, path.error());
  CStringList argv;
  argv.add(command.program);
  for (const auto& arg : command.args) argv.add(arg);
  EnvironmentChanges changes;
  for (const auto& [name, value] : command.env) changes.emplace_back(name, value);
  auto envp = child_environment(changes);
  if (!envp) return failed(PtyStep::start, envp.error());

  auto terminal = open_terminal(size);
  if (!terminal) return failed(PtyStep::terminal, terminal.error());
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return failed(PtyStep::pipe, errno);
  UniqueFd status_read(ends[0]), status_write(ends[1]);

  // No handler of ours may run in the child before it has set every signal back to default.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0)
    run_child(terminal->slave.get(), status_write.get(), path->c_str(), argv.pointers(), envp->pointers(),
              command.cwd.c_str());
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return failed(PtyStep::start, fork_error);

  UniqueFd pidfd(pidfd_open(pid, 0));
  const int pidfd_error = errno;
  terminal->slave = UniqueFd();
  status_write = UniqueFd();
  if (!pidfd) {
    kill_and_reap(pid);
    return failed(PtyStep::handle, pidfd_error);
  }
  if (auto error = child_start_error(status_read.get())) {
    kill_and_reap(pid);
    return failed(PtyStep::start, *error);
  }
  return PtyChild{std::move(terminal->master), pid, std::move(pidfd)};
}

Status resize_pty(int master, PtySize size) {
  const winsize ws = window_size(size);
  if (::ioctl(master, TIOCSWINSZ, &ws) != 0) return fail(last_os_error());
  return ok();
}

}  // namespace orvik::platform
