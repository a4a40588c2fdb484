/*
 * Starts the processes of an end-to-end run and learns their state from the files they write.
 * Service and Shell each own a Child, which spawns the program, holds the write end of its
 * standard input and ends it on destruction. A Service is ready once its origin file holds a full
 * line, and a Shell is followed through its standard error. The certificates have to exist before
 * a Service starts, since its arguments name them.
 */
#include "shell_e2e/shell_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "platform/process.h"

extern char** environ;

namespace orvik::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
const fs::path certificate_dir = ORVIK_E2E_CERT_DIR;

// "LANG=C" gives "LANG", and an entry without "=" gives the whole entry. The result is a view into
// the argument and must not outlive it.
std::string_view env_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The shell's texts and boot language must not follow the machine's locale.
std::vector<std::string> with_c_locale(std::vector<std::string> env) {
  // These become extra entries of the Child, which drops the inherited ones of the same name. An
  // empty LC_ALL counts as unset, so LANG decides.
  env.insert(env.end(), {"LANG=C.UTF-8", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
  return env;
}
}  // namespace

fs::path shell_program() { return ORVIK_E2E_SHELL; }

const std::string& service_port() {
  static const std::string port = ORVIK_E2E_PORT;
  return port;
}

void make_certificates() {
  fs::create_directories(certificate_dir);
  run({"python3", ORVIK_E2E_SERVICE, "--make-certs", certificate_dir.string()});
}

bool eventually(const std::function<bool()>& done, std::chrono::seconds limit) {
  return testing::eventually(done, limit, 100ms);
}

std::string run(std::vector<std::string> command) {
  // Copied before the erase, which shifts the arguments down over the first element. The command
  // must not be empty.
  const std::string program = command.front();
  command.erase(command.begin());
  auto done = platform::run_process(program, command);
  return done ? done->out : "";
}

Child::Child(std::vector<std::string> args, const fs::path& out, const fs::path& err,
             std::vector<std::string> extra_env) {
  int pipe_fds[2];
  // Close-on-exec keeps the child from inheriting the write end; holding it, the child would never
  // see end of input when stdin_ is closed here. The dup2 below gives it the read end as
  // descriptor 0, without the flag.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  stdin_ = pipe_fds[1];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = std::move(extra_env);
  // Fixed before the loop appends to the same vector, so inherited entries are compared with the
  // extra ones only.
  const std::size_t replaced = env_text.size();
  for (char** e = environ; *e; ++e) {
    const auto name = env_name(*e);
    bool kept = true;
    for (std::size_t i = 0; i < replaced; ++i) kept = kept && env_name(env_text[i]) != name;
    if (kept) env_text.emplace_back(*e);
  }
  // Pointers are taken once env_text is complete, because growing the vector moves its strings.
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[0]);
  // posix_spawnp returns its error. The destructor does not run when a constructor throws, so the
  // write end is closed here.
  if (error != 0) {
    close(stdin_);
    pid_ = -1;
    throw std::runtime_error("cannot start " + args[0]);
  }
}

void Child::stop() {
  // Makes a second call harmless, such as the destructor's after an explicit stop.
  if (pid_ <= 0) return;
  close(stdin_);
  kill(pid_, SIGTERM);
  int status;
  // Waits without a time limit and reaps the child, so its files are final on return.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

Service::Service(const Options& options) : record_(options.output / (options.name + ".requests.jsonl")) {
  fs::create_directories(options.output);
  fs::remove(record_);
  const fs::path origin_file = options.output / (options.name + ".origin");
  // An origin left by an earlier run would end the wait below at once.
  fs::remove(origin_file);
  std::vector<std::string> args{"python3",       ORVIK_E2E_SERVICE,
                                "--cert",        (certificate_dir / "server.pem").string(),
                                "--key",         (certificate_dir / "server.key").string(),
                                "--pages",       options.pages.string(),
                                "--record",      record_.string(),
                                "--origin-file", origin_file.string()};
  if (options.on_program_port) args.insert(args.end(), {"--port", service_port()});
  if (!options.script.empty()) args.insert(args.end(), {"--script", options.script.string()});
  const fs::path err = options.output / (options.name + ".err");
  process_.emplace(std::move(args), options.output / (options.name + ".out"), err);
  // The newline marks the line as complete, so a half-written origin is not accepted; it is
  // removed again below. If this throws, the process_ member is destroyed and the child stopped.
  if (!eventually([&] { return testing::read_file(origin_file).ends_with("\n"); }, 20s))
    throw std::runtime_error("the test service did not start: " + testing::read_file(err));
  origin_ = testing::read_file(origin_file);
  origin_.pop_back();
}

Shell::Shell(const fs::path& output, const std::string& name, std::vector<std::string> extra_env)
    : stderr_(output / (name + ".stderr")),
      process_({shell_program().string()}, output / (name + ".stdout"), stderr_,
               with_c_locale(std::move(extra_env))) {}

std::optional<std::string> Shell::gate_reason() const {
  // "splash: closed after 812 ms (timeout)" gives "timeout". The closing newline is part of the
  // pattern, so a line still being written does not match.
  static const std::regex line("splash: closed after \\d+ ms \\(([a-z ]+)\\)\n");
  std::smatch m;
  // Kept in a variable because the match refers into this text.
  const std::string err = stderr_text();
  if (std::regex_search(err, m, line)) return m[1];
  return std::nullopt;
}

}  // namespace orvik::e2e
