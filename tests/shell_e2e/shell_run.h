// Running the real program from an end-to-end test: the shell built for the local test service,
// the service on the loopback port that build names, and the waits in between.
//
//   orvik::e2e::make_certificates();                 // once per test process
//   orvik::e2e::Service service({.pages = ..., .output = dir});
//   orvik::e2e::Shell shell(dir, "ready");
//   eventually([&] { return shell.gate_reason().has_value(); }, 20s);
//
// The program is built for one fixed port, so tests that use it take the ctest resource lock
// "orvik_e2e_service" and never run side by side.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_programs.h"

namespace orvik::e2e {

// The shell built for the test service, and the port it was built for.
std::filesystem::path shell_program();
const std::string& service_port();

// Writes the throw-away certificates whose server certificate the program's web views trust.
void make_certificates();

// The shared wait (support/fake_programs.h), looking only every 100 ms: what these tests wait for
// is often a run of an X tool or a screenshot, which must not crowd the program under test.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit);
// The standard output of a finished program, or "" when it cannot be started.
std::string run(std::vector<std::string> command);

// A child process with its standard input on a pipe (closing it ends the test service) and its
// output in files. `extra_env` entries ("NAME=value") replace those of this process.
class Child {
 public:
  Child(std::vector<std::string> args, const std::filesystem::path& out, const std::filesystem::path& err,
        std::vector<std::string> extra_env = {});
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void stop();

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// The local HTTPS test service, with its output and its record of requests in `output`.
class Service {
 public:
  struct Options {
    std::filesystem::path pages;
    std::filesystem::path output;
    std::string name = "service";    // the stem of its files in `output`
    bool on_program_port = true;     // else a port the system picks
    std::filesystem::path script{};  // scripted answers; empty: none
  };

  // Waits until the service listens; throws std::runtime_error when it does not.
  explicit Service(const Options& options);

  // "https://127.0.0.1:PORT"
  const std::string& origin() const { return origin_; }
  // One JSON line per request received so far.
  const std::filesystem::path& record() const { return record_; }

 private:
  std::filesystem::path record_;
  std::string origin_;
  std::optional<Child> process_;
};

// The program in the C locale, with its output in `output` under the stem `name`.
class Shell {
 public:
  Shell(const std::filesystem::path& output, const std::string& name,
        std::vector<std::string> extra_env = {});

  std::string stderr_text() const { return testing::read_file(stderr_); }
  // The reason in the splash gate's line ("page ready" or "timeout"), once it is written.
  std::optional<std::string> gate_reason() const;
  void stop() { process_.stop(); }

 private:
  std::filesystem::path stderr_;
  Child process_;
};

}  // namespace orvik::e2e
