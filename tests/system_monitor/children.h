// Real child processes for the process commands' tests, each ended and reaped when it goes.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_programs.h"

namespace orvik::system_monitor::testing {

class Child {
 public:
  // Runs `body` in a forked child, which then ends with exit code 0.
  explicit Child(const std::function<void()>& body) {
    pid_ = ::fork();
    if (pid_ == 0) {
      body();
      ::_exit(0);
    }
  }
  // Starts `program` with `args` (argv[0] included) by path.
  explicit Child(const std::vector<std::string>& argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> pointers;
      for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
      pointers.push_back(nullptr);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }
  // Waits for it to end and gives the wait status.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// The children of `pid` as the kernel lists them for its main task.
inline std::vector<pid_t> children_of(pid_t pid) {
  const std::string text = orvik::testing::read_file("/proc/" + std::to_string(pid) + "/task/" +
                                                     std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    if (end == std::string::npos) break;
    if (end > at) children.push_back(std::stoi(text.substr(at, end - at)));
    at = end + 1;
  }
  return children;
}

// The ids of every task of `pid` but its main one.
inline std::vector<pid_t> other_tasks_of(pid_t pid) {
  std::vector<pid_t> tasks;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error), end;
       !error && it != end; it.increment(error))
    if (it->path().filename() != std::to_string(pid)) tasks.push_back(std::stoi(it->path().filename()));
  return tasks;
}

// The executable of `pid`, or "" while it cannot be read.
inline std::string exe_of(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// A body that sleeps until it is ended.
inline void sleep_forever() {
  while (true) ::pause();
}

}  // namespace orvik::system_monitor::testing
