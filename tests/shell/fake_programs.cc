#include "fake_programs.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvik::shell::testing {

namespace fs = std::filesystem;

FakePrograms::FakePrograms() {
  std::string pattern = (fs::temp_directory_path() / "fake-programs.XXXXXX").string();
  dir_ = mkdtemp(pattern.data());
  log_dir_ = dir_ / ".calls";
  fs::create_directory(log_dir_);
  const char* path = getenv("PATH");
  saved_path_ = path ? path : "";
  // Only the fakes: a program the test did not make cannot be found at all, not even a real one
  // that happens to be installed.
  setenv("PATH", dir_.c_str(), 1);
}

FakePrograms::~FakePrograms() {
  setenv("PATH", saved_path_.c_str(), 1);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void FakePrograms::add(const std::string& name, const std::string& script) {
  const fs::path file = dir_ / name;
  {
    std::ofstream out(file);
    out << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << script << "\n";
  }
  fs::permissions(file, fs::perms::owner_all);
}

void FakePrograms::record(const std::string& name, const std::string& then) {
  // One file per call, named by the start time, holding the name and the arguments, each
  // ended by a NUL so that any text survives.
  add(name, "f=\"" + log_dir_.string() + "/$(date +%s%N)-$$\"\n" + "printf '%s\\0' \"" + name +
                "\" \"$@\" > \"$f.part\" && mv \"$f.part\" \"$f\"\n" + then);
}

void FakePrograms::remove(const std::string& name) { fs::remove(dir_ / name); }

std::vector<std::vector<std::string>> FakePrograms::calls() const {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(log_dir_)) {
    if (entry.path().extension() != ".part") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  std::vector<std::vector<std::string>> calls;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> call;
    std::string item;
    while (std::getline(bytes, item, '\0')) call.push_back(item);
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<std::vector<std::string>> FakePrograms::wait_for_calls(std::size_t count) const {
  for (int i = 0; i < 1000; ++i) {
    auto seen = calls();
    if (seen.size() >= count) return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return calls();
}

}  // namespace orvik::shell::testing
