/*
 * Installs an AppImage by copying it into the user's Applications folder and then writing a
 * desktop entry that starts the copy. Both folders are settled first, so a missing home or an
 * unusable entry folder fails before a program file is touched. The entry also serves as the
 * record of ownership: a file already at the target is replaced only if the installed list shows
 * our entry naming that very file.
 */
#include "sendal/catalogue/appimage_install.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "platform/environment.h"
#include "platform/os_error.h"
#include "sendal/catalogue/desktop_entries.h"
#include "sendal/download_slot.h"
#include "sendal/file_io.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;

constexpr char entry_group[] = "Desktop Entry";
constexpr mode_t program_mode = 0755;

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

KeyFile new_key_file() { return KeyFile(g_key_file_new(), g_key_file_free); }

// The Exec line's quoting: the path in double quotes, with the four characters that stay special
// inside them escaped, and "%" doubled since it starts a field code.
std::string exec_quoted(const std::string& path) {
  // The path /home/a/50% $x becomes "/home/a/50%% \$x" with its quotes. GLib escapes the backslash
  // once more when the value is stored in the key file, so that layer is not handled here.
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// Whether our entry at `entry` is the one the installed list shows and it starts `program`: the
// file there is then an earlier install of ours.
bool installed_by_us(const fs::path& entry, const fs::path& program) {
  for (const InstalledEntry& installed : list_installed_entries()) {
    if (installed.file == entry) return installed.program == program;
  }
  return false;
}

Result<fs::path> folder_made(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  // Another process may make the folder between the check and this call, so EEXIST is no failure.
  // Only the last level is made; the home folder must exist.
  if (::mkdir(folder.c_str(), program_mode) != 0 && errno != EEXIST) return fail(platform::last_os_error());
  return folder;
}

Result<fs::path> user_applications_folder() {
  const auto home = platform::env_var("HOME");
  // A relative HOME would be resolved against the working directory, so it is refused like a
  // missing one.
  if (!home || !fs::path(*home).is_absolute()) return fail("no home folder");
  return folder_made(fs::path(*home) / "Applications");
}

Status write_entry(const fs::path& entry, const fs::path& program,
                   const std::optional<std::string>& version) {
  KeyFile keys = new_key_file();
  g_key_file_set_string(keys.get(), entry_group, "Type", "Application");
  g_key_file_set_string(keys.get(), entry_group, "Name", program.stem().c_str());
  g_key_file_set_string(keys.get(), entry_group, "Exec", exec_quoted(program.string()).c_str());
  if (version && !version->empty())
    g_key_file_set_string(keys.get(), entry_group, version_key, version->c_str());
  GError* error = nullptr;
  // Saved through a new file renamed over the old one.
  if (g_key_file_save_to_file(keys.get(), entry.c_str(), &error)) return ok();
  // The message belongs to the GError, so it is copied before g_clear_error frees it.
  std::string text = error != nullptr ? error->message : "the desktop entry cannot be written";
  g_clear_error(&error);
  return fail(std::move(text));
}

}  // namespace

Result<fs::path> install_appimage(const fs::path& verified, const std::optional<std::string>& version) {
  auto applications = user_applications_folder();
  if (!applications) return fail(applications.error());
  const auto folders = desktop_entry_folders();
  if (folders.empty()) return fail("no applications folder for desktop entries");
  std::error_code error;
  fs::create_directories(folders.front(), error);
  if (error) return fail(platform::os_error_text(error.value()));

  const fs::path target = *applications / verified.filename();
  // installed_by_us looks for this exact path, so a change to the pattern would make files of
  // earlier installs count as someone else's.
  const fs::path entry = folders.front() / ("orvik-" + verified.stem().string() + ".desktop");
  struct stat existing {};
  // lstat does not follow links, so a symbolic link at the name counts as a file standing there
  // even when its target is gone.
  if (::lstat(target.c_str(), &existing) == 0 && !installed_by_us(entry, target))
    return fail("another program's file stands at " + path_text(target));
  // The program is put in place before its entry is written, so a failed copy leaves no new entry
  // pointing at it.
  if (auto replaced = replace_with_copy(verified, target, program_mode); !replaced)
    return fail(replaced.error());
  if (auto written = write_entry(entry, target, version); !written) return fail(written.error());
  return target;
}

}  // namespace orvik::sendal
