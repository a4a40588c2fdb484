#include "sendal/catalogue/launch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <system_error>

#include "platform/os_error.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "sendal/catalogue/desktop_entries.h"
#include "sendal/catalogue/product_word.h"
#include "sendal/download_slot.h"
#include "util/text.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view uninstaller_prefix = "unins";
constexpr std::string_view desktop_entry_suffix = ".desktop";
constexpr const char* not_installed = "not installed";
constexpr const char* cannot_launch = "the desktop entry could not be launched";

bool is_program_file(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) != 0;
}

std::string strip_double_quotes(std::string_view path) {
  while (!path.empty() && path.front() == '"') path.remove_prefix(1);
  while (!path.empty() && path.back() == '"') path.remove_suffix(1);
  return std::string(path);
}

// Whether `path` is `folder` or lies below it; both resolved.
bool is_within(const fs::path& path, const fs::path& folder) {
  auto [in_folder, in_path] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return in_folder == folder.end();
}

// The download folders hold what the page streamed in, checked by nobody until an install
// verifies its own copy; the install's folders beside them hold copies that failed or wait.
bool is_in_download_folder(const fs::path& resolved) {
  static constexpr std::array<std::string_view, 2> folders{UpdateSlot::folder_name,
                                                           CatalogueSlot::folder_name};
  for (std::string_view name : folders) {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(platform::temp_dir() / name, error);
    if (!error && is_within(resolved, folder)) return true;
  }
  return false;
}

// `path` with every link and "." or ".." taken away, from the working folder when relative;
// none when nothing is there.
std::optional<fs::path> resolve(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  fs::path resolved = fs::canonical(absolute, error);
  if (error) return std::nullopt;
  return resolved;
}

// Whether `resolved` is the program of an entry the installed list shows, as an AppImage the
// catalogue installed is, whatever its name.
bool is_installed_program(const fs::path& resolved) {
  for (const InstalledEntry& entry : list_installed_entries()) {
    if (!entry.program.empty() && resolve(entry.program.string()) == resolved) return true;
  }
  return false;
}

// The rules every file or folder the launch would open must pass, on its resolved path.
Status check_launchable(const fs::path& resolved) {
  if (!mentions_orvik(resolved.native()) && !is_installed_program(resolved))
    return fail("not a Orvik program");
  if (is_in_download_folder(resolved)) return fail(not_installed);
  return ok();
}

// A desktop entry can start any program its Exec line names, so only the entries that the
// installed list shows are launched.
bool is_installed_entry(const fs::path& resolved) {
  for (const InstalledEntry& entry : list_installed_entries()) {
    if (resolve(entry.file.string()) == resolved) return true;
  }
  return false;
}

Status launch_desktop_entry(const fs::path& file) {
  if (!is_installed_entry(file)) return fail(not_installed);
  std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> entry(
      g_desktop_app_info_new_from_filename(file.c_str()), g_object_unref);
  if (!entry) return fail(cannot_launch);
  // GIO looks a program named without a folder up on PATH itself, taking an empty or relative
  // entry for the current folder. The program must be found where every other start looks, and
  // GIO is given those folders alone as the PATH of the program it starts.
  const char* exec = g_app_info_get_commandline(G_APP_INFO(entry.get()));
  if (exec == nullptr || !platform::find_program(exec_line_program(exec).native()))
    return fail(cannot_launch);
  std::unique_ptr<GAppLaunchContext, decltype(&g_object_unref)> context(g_app_launch_context_new(),
                                                                        g_object_unref);
  g_app_launch_context_setenv(context.get(), "PATH", platform::program_search_path().c_str());
  GError* error = nullptr;
  if (g_app_info_launch(G_APP_INFO(entry.get()), nullptr, context.get(), &error)) return ok();
  std::string text = error != nullptr ? error->message : cannot_launch;
  g_clear_error(&error);
  return fail(std::move(text));
}

// Starts the resolved `file`: a desktop entry through GIO, a program by itself, anything else
// through "xdg-open".
Status open_resolved_file(const fs::path& file) {
  if (file.filename().native().ends_with(desktop_entry_suffix)) return launch_desktop_entry(file);
  const std::vector<std::string> none;
  const std::vector<std::string> just_file{file.string()};
  auto started = is_program_file(file) ? platform::start_detached(file.string(), none)
                                       : platform::start_detached("xdg-open", just_file);
  if (!started) return fail(started.error());
  return ok();
}

// Applies the rules to the resolved `resolved` and opens it.
Status open_checked(const fs::path& resolved) {
  if (auto allowed = check_launchable(resolved); !allowed) return allowed;
  return open_resolved_file(resolved);
}

}  // namespace

Result<std::vector<fs::path>> program_files_iter(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return fail(platform::os_error_text(error.value()));
  std::vector<fs::path> programs;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const fs::path& entry = it->path();
    if (unicode_lowercase(entry.filename().native()).starts_with(uninstaller_prefix)) continue;
    if (is_program_file(entry)) programs.push_back(entry);
  }
  return programs;
}

Status launch_installed_program(std::string_view path) {
  const std::string unquoted = strip_double_quotes(path);
  // Judged on the resolved path: the text alone lets "<product folder>/../.." reach anything.
  auto resolved = resolve(unquoted);
  if (!resolved) return fail(mentions_orvik(unquoted) ? not_installed : "not a Orvik program");
  if (auto allowed = check_launchable(*resolved); !allowed) return allowed;
  struct stat info {};
  if (::stat(resolved->c_str(), &info) != 0) return fail(not_installed);
  if (!S_ISDIR(info.st_mode)) return open_resolved_file(*resolved);
  auto programs = program_files_iter(*resolved);
  if (!programs) return fail(programs.error());
  if (programs->empty()) return fail("no program in this folder");
  auto program = resolve(std::min_element(programs->begin(), programs->end())->string());
  if (!program) return fail(not_installed);
  return open_checked(*program);
}

}  // namespace orvik::sendal
