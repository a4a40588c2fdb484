// Recording stand-ins for external programs: a folder that is the whole PATH for the fixture's
// life, holding shell scripts under the programs' names. Each call of a program made with record()
// leaves its arguments in calls().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvik::shell::testing {

class FakePrograms {
 public:
  FakePrograms();
  ~FakePrograms();
  FakePrograms(const FakePrograms&) = delete;
  FakePrograms& operator=(const FakePrograms&) = delete;

  // A program `name` whose body is `script` (sh).
  void add(const std::string& name, const std::string& script);
  // A program that records its arguments and then runs `then` (sh), e.g. "exit 0".
  void record(const std::string& name, const std::string& then = "exit 0");
  void remove(const std::string& name);

  // The recorded calls of every program made with record(), in the order they began: the
  // program's name, then its arguments.
  std::vector<std::vector<std::string>> calls() const;
  // Waits until `count` calls are recorded (a detached program records on its own time).
  std::vector<std::vector<std::string>> wait_for_calls(std::size_t count) const;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_dir_;
  std::string saved_path_;
};

}  // namespace orvik::shell::testing
