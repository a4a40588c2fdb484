// Recording stand-ins for the programs the shell starts: shell scripts that note each call's
// arguments and then do what the test asked of them.
//
//   FakeBin bin;                              // a fresh folder first on PATH
//   FakeProgram cmd = bin.record("cmd");      // notes its calls, then exits 0
//   cmd.exit_with(7);
//   ... run what starts "cmd" ...
//   EXPECT_EQ(cmd.calls(), (std::vector<Call>{{"/C", "start"}}));
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scoped_env.h"

namespace orvik::testing {

namespace fs = std::filesystem;

using Call = std::vector<std::string>;

// A fresh folder under TMPDIR.
fs::path fresh_test_folder(const std::string& prefix);

// A whole file's bytes ("" when it cannot be read, which IfMissing::fail also counts as a failure
// of the test), and a file made to hold exactly `bytes`.
enum class IfMissing { empty, fail };
std::string read_file(const fs::path& file, IfMissing if_missing = IfMissing::empty);
void write_file(const fs::path& file, const std::string& bytes);

// PATH as it is now with `dir` in front ("/usr/bin:/bin" behind it when PATH is unset).
std::string path_led_by(const fs::path& dir);

// `text` single-quoted for /bin/sh.
std::string shell_quoted(const std::string& text);

// Waits until `done` holds, looking again every `poll`; false when it still did not after `limit`.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20),
                std::chrono::milliseconds poll = std::chrono::milliseconds(10));

class FakeProgram {
 public:
  // Writes the script at `program` (making its folder); its notes live beside it. After noting a
  // call it runs `then` (sh) unless told otherwise below. The script runs with PATH=/usr/bin:/bin.
  explicit FakeProgram(fs::path program, const std::string& then = "exit 0");

  const fs::path& path() const { return program_; }

  // What later calls do after noting their arguments: print `text` on standard output, then end
  // by `signal` (a name such as "TERM") or exit with `code`.
  void print(const std::string& text) const;
  void exit_with(int code) const;
  void die_by(const std::string& signal) const;
  // Later calls wait, once noted, until release().
  void hold() const;
  void release() const;

  // Every call's arguments so far, in order.
  std::vector<Call> calls() const;
  // Waits (generously) until `count` calls are noted.
  bool called(std::size_t count = 1) const;

 private:
  friend class FakeBin;
  FakeProgram(fs::path program, fs::path notes, const std::string& then);
  fs::path control(const char* what) const;

  fs::path program_;
  fs::path notes_;
};

// A fresh folder of fake programs on PATH; PATH is put back, and the folder removed, when it goes.
class FakeBin {
 public:
  enum class PathUse {
    first,  // the folder goes before PATH
    only,   // the folder is the whole PATH: no real program by any name can be found
  };

  explicit FakeBin(PathUse use = PathUse::first);
  ~FakeBin();
  FakeBin(const FakeBin&) = delete;
  FakeBin& operator=(const FakeBin&) = delete;

  // A recording program `name` (see FakeProgram); recording it again replaces its `then`.
  FakeProgram record(const std::string& name, const std::string& then = "exit 0") const;
  // A program `name` whose body is `script` (sh, with PATH=/usr/bin:/bin), recording nothing.
  void add(const std::string& name, const std::string& script) const;
  void remove(const std::string& name) const;
  // PATH becomes this folder alone.
  void only();

  // The calls of every recording program of this folder, in the order they began: the program's
  // name, then its arguments.
  std::vector<Call> calls() const;
  // Waits (generously) until `count` calls are noted, and gives them.
  std::vector<Call> wait_for_calls(std::size_t count) const;

  const fs::path& dir() const { return folder_; }

 private:
  fs::path folder_;
  ScopedEnv path_;
};

// Programs planted where a PATH entry that is not an absolute folder would find them: the
// working folder becomes a fresh one holding a recording program `name`, and another in its
// folder "relative", until the object goes. PATH is left to the test ("relative:/usr/bin",
// "/usr/bin:", ...).
class PlantedPrograms {
 public:
  explicit PlantedPrograms(const std::string& name);
  ~PlantedPrograms();
  PlantedPrograms(const PlantedPrograms&) = delete;
  PlantedPrograms& operator=(const PlantedPrograms&) = delete;

  const fs::path& folder() const { return folder_; }
  // Whether either planted program has been started, waiting `wait` for one started late.
  bool any_started(std::chrono::milliseconds wait = std::chrono::milliseconds(300)) const;

 private:
  fs::path previous_;
  fs::path folder_;
  FakeProgram here_;
  FakeProgram below_;
};

}  // namespace orvik::testing
