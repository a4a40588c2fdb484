#include "platform/spawn_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/c_string.h"
#include "platform/environment.h"
#include "platform/environment_lock.h"
#include "platform/os_error.h"

extern char** environ;

namespace orvik::platform {
namespace {

// What execvp searches when PATH is unset.
constexpr std::string_view default_search_path = "/bin:/usr/bin";

}  // namespace

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::vector<std::string> search_folders() {
  const std::string search_path = env_var("PATH").value_or(std::string(default_search_path));
  std::vector<std::string> folders;
  std::string_view rest = search_path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty or relative entry names a folder by where this process stands, which may be a
    // folder others can write: a program planted there must not run in place of the real one.
    if (folder.starts_with('/')) folders.emplace_back(folder);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

Result<std::string> resolve_program(std::string_view program) {
  if (program.empty()) return fail(os_error_text(ENOENT));
  if (holds_nul(program)) return fail(os_error_text(EINVAL));
  if (program.find('/') != std::string_view::npos) return std::string(program);
  bool found_unrunnable = false;
  for (const std::string& folder : search_folders()) {
    std::string candidate = folder + "/" + std::string(program);
    if (is_executable_file(candidate)) return candidate;
    if (::access(candidate.c_str(), F_OK) == 0) found_unrunnable = true;
  }
  return fail(os_error_text(found_unrunnable ? EACCES : ENOENT));
}

Result<CStringList> child_environment(const EnvironmentChanges& changes) {
  CStringList list;
  {
    std::lock_guard guard(environment_lock());
    for (char** entry = environ; *entry != nullptr; ++entry) list.add(*entry);
  }
  for (const auto& [name, value] : changes) {
    if (name.empty() || name.find('=') != std::string::npos || holds_nul(name) ||
        (value && holds_nul(*value)))
      return fail(os_error_text(EINVAL));
    const std::string prefix = name + "=";
    std::erase_if(list.texts(), [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (value) list.add(prefix + *value);
  }
  return list;
}

}  // namespace orvik::platform
