/*
 * Makes a path absolute and hands it to the desktop's opener as a detached process. A NUL is
 * refused first, and a failure at any step ends the command with that step's error.
 */
#include "file_manager/file_open.h"

#include <unistd.h>

#include <memory>

#include "file_manager/path_checks.h"
#include "platform/os_error.h"
#include "platform/process.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

Result<std::string> absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  // With a null buffer getcwd allocates the text by malloc, so it has to be released with free.
  std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
  if (!here) return fail(platform::last_os_error());
  return join_path(posix_path_rules, here.get(), path);
}

}  // namespace

Result<Json> fm_open(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  auto target = absolute(path);
  if (!target) return fail(target.error());
  const std::string args[] = {*target};
  if (auto started = platform::start_detached("xdg-open", args); !started) return fail(started.error());
  return Json(nullptr);
}

}  // namespace orvik::file_manager
