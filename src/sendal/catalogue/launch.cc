#include "sendal/catalogue/launch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>

#include "platform/os_error.h"
#include "platform/process.h"
#include "sendal/catalogue/product_word.h"
#include "util/text.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view uninstaller_prefix = "unins";
constexpr std::string_view desktop_entry_suffix = ".desktop";

bool is_program_file(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) != 0;
}

// Launches a desktop entry of an application; none when GIO does not read the file as one.
std::optional<Status> launch_desktop_entry(const fs::path& file) {
  if (!file.filename().string().ends_with(desktop_entry_suffix)) return std::nullopt;
  std::unique_ptr<GDesktopAppInfo, decltype(&g_object_unref)> entry(
      g_desktop_app_info_new_from_filename(file.c_str()), g_object_unref);
  if (!entry) return std::nullopt;
  GError* error = nullptr;
  if (g_app_info_launch(G_APP_INFO(entry.get()), nullptr, nullptr, &error)) return ok();
  std::string text = error != nullptr ? error->message : "the desktop entry could not be launched";
  g_clear_error(&error);
  return fail(std::move(text));
}

std::string strip_double_quotes(std::string_view path) {
  while (!path.empty() && path.front() == '"') path.remove_prefix(1);
  while (!path.empty() && path.back() == '"') path.remove_suffix(1);
  return std::string(path);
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

Status open_program_file(const fs::path& file) {
  if (auto launched = launch_desktop_entry(file)) return *launched;
  const std::vector<std::string> none;
  const std::vector<std::string> just_file{file.string()};
  auto started = is_program_file(file) ? platform::start_detached(file.string(), none)
                                       : platform::start_detached("xdg-open", just_file);
  if (!started) return fail(started.error());
  return ok();
}

Status launch_installed_program(std::string_view path) {
  const std::string unquoted = strip_double_quotes(path);
  if (!mentions_orvik(unquoted)) return fail("not a Orvik program");
  // Absolute, so that a bare name is never looked up on PATH and a name starting with "-" is
  // never read as an option.
  std::error_code error;
  const fs::path target = fs::absolute(unquoted, error);
  struct stat info {};
  if (error || ::stat(target.c_str(), &info) != 0) return fail("not installed");
  if (!S_ISDIR(info.st_mode)) return open_program_file(target);
  auto programs = program_files_iter(target);
  if (!programs) return fail(programs.error());
  if (programs->empty()) return fail("no program in this folder");
  return open_program_file(*std::min_element(programs->begin(), programs->end()));
}

}  // namespace orvik::sendal
