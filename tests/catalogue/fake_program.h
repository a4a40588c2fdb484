// Recording stand-ins for the programs the shell starts: shell scripts that note each call's
// arguments and then do what the test asked of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvik::test {

namespace fs = std::filesystem;

using Call = std::vector<std::string>;

class FakeProgram {
 public:
  // Writes the script at `program` (making its folder); its notes live beside it.
  explicit FakeProgram(fs::path program);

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
  fs::path program_;
  fs::path notes_;
};

// A fresh folder put first on PATH; PATH is restored when it goes.
class FakeBin {
 public:
  FakeBin();
  ~FakeBin();
  FakeBin(const FakeBin&) = delete;
  FakeBin& operator=(const FakeBin&) = delete;

  FakeProgram add(const std::string& name) const;
  const fs::path& folder() const { return folder_; }
  // PATH becomes this folder alone, so no real program by a fake's name can be found.
  void only() const;

 private:
  fs::path folder_;
  std::string old_path_;
};

// An environment variable set (or, with none, unset) for a scope, then put back.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, std::optional<std::string> value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh folder under TMPDIR.
fs::path fresh_test_folder(const std::string& prefix);

}  // namespace orvik::test
