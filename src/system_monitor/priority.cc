/*
 * Maps a level word to a Windows priority class, the class to a nice value, and applies that value
 * with setpriority to the tasks listed under /proc for one process. Both lookups have a fallback,
 * "Normal" and 0, so an unknown level sets nice 0 instead of failing. The setter first checks that
 * the id names a process and not a thread, then lists its tasks, then changes them one at a time.
 * The script builder only returns text and runs nothing.
 */
#include "system_monitor/priority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::system_monitor {

namespace fs = std::filesystem;

namespace {

// The Tgid line of the status file: the process a task id belongs to.
std::optional<std::uint64_t> thread_group_of(std::uint32_t pid) {
  const auto text = platform::system_info::read_small_file("/proc/" + std::to_string(pid) + "/status");
  if (!text) return std::nullopt;
  // The leading newline ties the match to the start of a line; the searched text is six characters
  // long, so the number is read from at + 6.
  const std::size_t at = text->find("\nTgid:");
  if (at == std::string::npos) return std::nullopt;
  return platform::system_info::leading_number(std::string_view(*text).substr(at + 6));
}

// The id itself goes first, whatever the folder's order, because set_process_nice treats index 0
// as the process's own task. When the task folder cannot be opened the list holds just that id.
std::vector<std::uint32_t> tasks_of(std::uint32_t pid) {
  std::vector<std::uint32_t> tasks = {pid};
  std::error_code error;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::uint32_t task = 0;
    const auto [stop, failed] = std::from_chars(name.data(), name.data() + name.size(), task);
    // A name counts only if it is a number to its last character; `pid` is skipped because it is
    // already in front.
    if (failed == std::errc() && stop == name.data() + name.size() && task != pid) tasks.push_back(task);
  }
  return tasks;
}

}  // namespace

std::string priority_script(std::uint32_t pid, std::string_view priority_class) {
  std::string script(PRIORITY_SCRIPT);
  const std::size_t first = script.find("{}");
  script.replace(first, 2, std::to_string(pid));
  // Searching on from the first placeholder finds the second, since the digits written there hold
  // no braces: 42 and "Idle" give (Get-Process -Id 42).PriorityClass='Idle'.
  script.replace(script.find("{}", first), 2, priority_class);
  return script;
}

std::string_view priority_class(std::string_view level) {
  static const std::map<std::string_view, std::string_view> classes = {{"low", "Idle"},
                                                                       {"efficiency", "Idle"},
                                                                       {"below", "BelowNormal"},
                                                                       {"above", "AboveNormal"},
                                                                       {"high", "High"}};
  auto it = classes.find(level);
  return it != classes.end() ? it->second : "Normal";
}

int nice_value(std::string_view priority_class) {
  static const std::map<std::string_view, int> values = {
      {"Idle", 19}, {"BelowNormal", 10}, {"Normal", 0}, {"AboveNormal", -5}, {"High", -10}};
  auto it = values.find(priority_class);
  return it != values.end() ? it->second : 0;
}

Status set_process_nice(std::uint32_t pid, int nice) {
  // setpriority reads id 0 as the calling process, so 0 must not get through. A thread 1234 of
  // process 1200 has the Tgid 1200 and is refused here.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX) || thread_group_of(pid) != pid)
    return fail(more_rights_needed);
  const std::vector<std::uint32_t> tasks = tasks_of(pid);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tasks[i]), nice) == 0) continue;
    // ESRCH means the task ended after it was listed, which is normal for a thread but a failure
    // for the process's own task. Any other error stops the loop, and tasks already changed keep
    // their new value.
    if (i > 0 && errno == ESRCH) continue;
    return fail(more_rights_needed);
  }
  return ok();
}

}  // namespace orvik::system_monitor
