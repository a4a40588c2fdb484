#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/c_string.h"
#include "platform/os_error.h"
#include "platform/spawn_parts.h"

namespace orvik::platform {

namespace {

constexpr std::size_t read_chunk = 64 * 1024;
constexpr std::size_t reaper_stack = 64 * 1024;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

Result<Pipe> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(last_os_error());
  return Pipe{Fd(ends[0]), Fd(ends[1])};
}

// The file actions and attributes of one start; the first step that fails (in practice only for
// want of memory) is kept and reported before anything is started.
class SpawnActions {
 public:
  SpawnActions() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnActions() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  void check(int rc) {
    if (rc != 0 && error_ == 0) error_ = rc;
  }
  int error() const { return error_; }

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;

 private:
  int error_ = 0;
};

struct Spawned {
  pid_t pid = -1;
  Fd out;  // read ends of the captured streams, when captured
  Fd err;
};

// Points one of the child's standard streams at the null device, a pipe, or leaves it as ours.
Status route_output(SpawnActions& spawn, int child_fd, Output how, std::optional<Pipe>& pipe) {
  switch (how) {
    case Output::inherit:
      return ok();
    case Output::discard:
      spawn.check(posix_spawn_file_actions_addopen(&spawn.actions_, child_fd, "/dev/null", O_WRONLY, 0));
      return ok();
    case Output::capture: {
      auto made = make_pipe();
      if (!made) return fail(made.error());
      spawn.check(posix_spawn_file_actions_adddup2(&spawn.actions_, made->write.get(), child_fd));
      pipe = std::move(*made);
      return ok();
    }
  }
  return ok();
}

// shared: the child stays in this process's session and process group, and ends with them;
// own: it leads a new session, so a hang-up or Ctrl-C of the terminal this program was started
// from does not reach it.
enum class Session { shared, own };

Result<Spawned> spawn(std::string_view program, std::span<const std::string> args,
                      const ProcessOptions& options, Session session) {
  auto path = resolve_program(program);
  if (!path) return fail(path.error());
  CStringList argv;
  argv.add(std::string(program));
  for (const std::string& arg : args) {
    // An argument cut at a NUL would reach the program as something else than was asked.
    if (holds_nul(arg)) return fail(os_error_text(EINVAL));
    argv.add(arg);
  }
  auto envp = child_environment(options.env);
  if (!envp) return fail(envp.error());

  SpawnActions spawn;
  // A stream that is "closed" reads the null device: a descriptor 0 really left closed would be
  // taken by the first file the child opens.
  if (options.in == Input::closed)
    spawn.check(posix_spawn_file_actions_addopen(&spawn.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  std::optional<Pipe> out_pipe, err_pipe;
  if (auto routed = route_output(spawn, STDOUT_FILENO, options.out, out_pipe); !routed)
    return fail(routed.error());
  if (auto routed = route_output(spawn, STDERR_FILENO, options.err, err_pipe); !routed)
    return fail(routed.error());
  if (options.working_dir) {
    if (holds_nul(*options.working_dir)) return fail(os_error_text(EINVAL));
    spawn.check(posix_spawn_file_actions_addchdir_np(&spawn.actions_, options.working_dir->c_str()));
  }
  // Descriptors other code of this process left inheritable do not reach the child either.
  spawn.check(posix_spawn_file_actions_addclosefrom_np(&spawn.actions_, STDERR_FILENO + 1));

  // The child starts with no signal blocked, whatever the calling thread blocks, and with the
  // default action for SIGPIPE, which a program like ours commonly ignores, and for SIGXFSZ,
  // which ours does (file_size_signal.h).
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  spawn.check(posix_spawnattr_setsigmask(&spawn.attr_, &none));
  spawn.check(posix_spawnattr_setsigdefault(&spawn.attr_, &defaults));
  spawn.check(posix_spawnattr_setflags(&spawn.attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  if (session == Session::own) {
    short flags = 0;
    spawn.check(posix_spawnattr_getflags(&spawn.attr_, &flags));
    spawn.check(posix_spawnattr_setflags(&spawn.attr_, static_cast<short>(flags | POSIX_SPAWN_SETSID)));
  }

  if (spawn.error() != 0) return fail(os_error_text(spawn.error()));
  Spawned spawned;
  const int rc = ::posix_spawn(&spawned.pid, path->c_str(), &spawn.actions_, &spawn.attr_, argv.pointers(),
                               envp->pointers());
  if (rc != 0) return fail(os_error_text(rc));
  if (out_pipe) spawned.out = std::move(out_pipe->read);
  if (err_pipe) spawned.err = std::move(err_pipe->read);
  return spawned;
}

// Reads both captured streams as they come, so a child filling one pipe while we wait on the
// other never blocks both of us.
void read_streams(Fd& out_fd, std::string& out, Fd& err_fd, std::string& err) {
  pollfd fds[2] = {{out_fd.get(), POLLIN, 0}, {err_fd.get(), POLLIN, 0}};
  Fd* owners[2] = {&out_fd, &err_fd};
  std::string* sinks[2] = {&out, &err};
  std::string chunk(read_chunk, '\0');
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        sinks[i]->append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        owners[i]->reset();
        fds[i].fd = -1;
      }
    }
  }
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

void* reap(void* pid) {
  wait_for(static_cast<pid_t>(reinterpret_cast<std::intptr_t>(pid)));
  return nullptr;
}

// One small thread per detached child waits for it; it holds no lock and ends with the child.
Status start_reaper(pid_t pid) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, reaper_stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, reap, reinterpret_cast<void*>(std::intptr_t{pid}));
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(os_error_text(rc));
  return ok();
}

}  // namespace

Result<ProcessExit> run_process(std::string_view program, std::span<const std::string> args,
                                const ProcessOptions& options) {
  auto spawned = spawn(program, args, options, Session::shared);
  if (!spawned) return fail(spawned.error());
  ProcessExit exit;
  read_streams(spawned->out, exit.out, spawned->err, exit.err);
  const int status = wait_for(spawned->pid);
  if (status < 0) return fail(last_os_error());
  if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
  return exit;
}

Result<int> start_detached(std::string_view program, std::span<const std::string> args,
                           const ProcessOptions& options) {
  ProcessOptions detached = options;
  // Nobody reads a detached child's pipe.
  if (detached.out == Output::capture) detached.out = Output::discard;
  if (detached.err == Output::capture) detached.err = Output::discard;
  auto spawned = spawn(program, args, detached, Session::own);
  if (!spawned) return fail(spawned.error());
  if (auto reaper = start_reaper(spawned->pid); !reaper) {
    // Without a reaper the child would stay a zombie: end it now and report the start failed.
    ::kill(spawned->pid, SIGKILL);
    wait_for(spawned->pid);
    return fail(reaper.error());
  }
  return spawned->pid;
}

std::optional<std::string> find_program(std::string_view program) {
  auto path = resolve_program(program);
  if (!path || !is_executable_file(*path)) return std::nullopt;
  return *path;
}

std::string program_search_path() {
  std::string joined;
  for (const std::string& folder : search_folders()) {
    if (!joined.empty()) joined += ':';
    joined += folder;
  }
  return joined;
}

Result<std::string> own_executable() {
  std::string buffer(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return fail(last_os_error());
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace orvik::platform
