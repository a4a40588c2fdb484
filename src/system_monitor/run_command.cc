/*
 * Starts one program, or hands the text to xdg-open, and reports only whether the start worked.
 * The text is tried as a program name if it has no slash and as a path otherwise; whatever fails
 * that test falls through to xdg-open.
 */
#include "system_monitor/run_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os_error.h"
#include "platform/process.h"
#include "util/text.h"

namespace orvik::system_monitor {

namespace {

bool is_executable_regular_file(const std::string& path) {
  struct stat info {};
  // Folders usually carry the execute permission too, so the regular-file test is what sends them
  // on to xdg-open. AT_EACCESS checks with the effective ids, the ones exec uses.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

Status started(const Result<int>& child) {
  if (!child) return fail(child.error());
  return ok();
}

}  // namespace

Status run_user_command(std::string_view text) {
  const std::string cmd(trim(text));
  if (cmd.empty()) return fail("empty");
  // C strings end at the first NUL, so a longer text would be silently cut to a different path.
  if (cmd.find('\0') != std::string::npos) return fail(platform::os_error_text(EINVAL));
  const std::vector<std::string> no_args;
  if (cmd.find('/') == std::string::npos) {
    if (auto program = platform::find_program(cmd))
      return started(platform::start_detached(*program, no_args));
  } else {
    std::error_code error;
    const std::string path = std::filesystem::absolute(cmd, error).string();
    if (!error && is_executable_regular_file(path)) return started(platform::start_detached(path, no_args));
  }
  // Without the prefix a text such as "-x" would be read as an option; "./-x" names a file.
  const std::vector<std::string> args = {cmd.front() == '-' ? "./" + cmd : cmd};
  return started(platform::start_detached("xdg-open", args));
}

}  // namespace orvik::system_monitor
