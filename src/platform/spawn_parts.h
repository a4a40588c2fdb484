// Internal to the platform layer: the pieces every way of starting a program shares, made before
// any fork so that a child has nothing left to do but hand its descriptors over and exec.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace orvik::platform {

// Whether `path` names a regular file this process may execute (links followed).
bool is_executable_file(const std::string& path);

// The folders of this process's PATH (or of "/bin:/usr/bin" when it is unset) that programs are
// looked up in, in order: the absolute ones only.
std::vector<std::string> search_folders();

// The path to start, with the error execvp would give: a name found only as something that cannot
// be run answers "Permission denied", a name found nowhere "No such file or directory". A name with
// a slash is taken as it is; others are looked up in search_folders().
Result<std::string> resolve_program(std::string_view program);

// Texts kept alive for the char* arrays that exec and posix_spawn take.
class CStringList {
 public:
  void add(std::string text) { texts_.push_back(std::move(text)); }
  char* const* pointers() {
    pointers_.clear();
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
    return pointers_.data();
  }
  std::vector<std::string>& texts() { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Variables set (or, with no value, removed) on top of this process's environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// This process's environment, copied under the environment lock, with `changes` replacing their
// namesakes. A name that is empty or holds "=" or a NUL, or a value holding a NUL, is refused as
// "Invalid argument (os error 22)".
Result<CStringList> child_environment(const EnvironmentChanges& changes);

}  // namespace orvik::platform
