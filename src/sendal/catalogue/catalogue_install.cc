/*
 * Turns a taken download into a running installer. sendal_install_body checks that the file is
 * complete, then its signature, and only then calls run_installer_task, which makes neither check
 * itself. There the route table gives, for the installer's kind, both the function that builds the
 * command and what happens to the file afterwards. An AppImage is installed and its installed copy
 * started detached; the other kinds are run and waited for, and the way they ended becomes the
 * answer.
 */
#include "sendal/catalogue/catalogue_install.h"

#include <fcntl.h>

#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os_error.h"
#include "platform/process.h"
#include "sendal/catalogue/appimage_install.h"
#include "sendal/catalogue/taken_download.h"
#include "sendal/file_io.h"
#include "sendal/installer_name.h"
#include "sendal/installer_signature.h"
#include "util/fatal.h"

namespace orvik::sendal {
namespace {

// What run_installer_task does with the process and the downloaded file; the two waiting values
// differ only in whether the file is deleted once the process has ended.
enum class Run {
  wait_then_delete,
  wait_then_keep,
  install_then_start,
};

struct Route {
  InstallerKind kind;
  InstallerCommand (*command)(const std::filesystem::path& file);
  Run run;
};

// The windows_setup kind covers both forms of command, so the ending is looked at again here.
// "Setup.MSI" matches, as ASCII capitals are lowered by hand, without regard to the locale. The
// length check keeps the start of the suffix from wrapping below zero.
bool names_msi(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return suffix == ".msi";
}

// "start" takes its first quoted argument as a window title, hence the empty one; "/wait" makes
// it end only when the installer has, passing on its exit code.
InstallerCommand windows_setup_command(const std::filesystem::path& file) {
  std::vector<std::string> args{"/C", "start", "", "/wait"};
  if (names_msi(file)) {
    // An .msi is a package and not a program, so msiexec is what gets started, with the file as
    // its argument.
    args.insert(args.end(), {"msiexec", "/i", file.string(), "/qn"});
  } else {
    args.insert(args.end(), {file.string(), "/S"});
  }
  return {"cmd", std::move(args)};
}

constexpr std::array<Route, 3> routes{{
    {InstallerKind::windows_setup, windows_setup_command, Run::wait_then_delete},
    {InstallerKind::deb, update_installer_command, Run::wait_then_keep},
    {InstallerKind::appimage, update_installer_command, Run::install_then_start},
}};

const Route& route_for(const std::filesystem::path& file) {
  // A name of no known kind takes the .deb route, so the fatal call below is reached only when a
  // kind has no row in the table.
  const auto kind = installer_kind(file.filename().string()).value_or(InstallerKind::deb);
  for (const Route& route : routes) {
    if (route.kind == kind) return route;
  }
  fatal("the catalogue has no installer route for " + file.string());
}

Json exit_answer(int code) { return Json{{"exit", code}}; }

// A shell's convention, so that the page can tell a killed installer from one that failed.
int exit_code_of(const platform::ProcessExit& ended) {
  constexpr int signal_base = 128;
  if (ended.code) return *ended.code;
  // An installer killed by signal 9 gives 137.
  return signal_base + ended.signal.value_or(0);
}

bool is_complete(const TakenDownload& taken) {
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO stands at the path.
  auto file = open_file(taken.file, O_RDONLY | O_NONBLOCK);
  if (!file) return false;
  auto size = regular_file_size(file->get());
  if (!size || *size == 0 || *size != taken.written) return false;
  // The size on disk already equals the bytes written. A total of 0 skips the second comparison;
  // any other total must match as well.
  return taken.total == 0 || taken.total == taken.written;
}

}  // namespace

InstallerCommand catalogue_installer_command(const std::filesystem::path& file) {
  return route_for(file).command(file);
}

Result<Json> run_installer_task(const std::filesystem::path& file,
                                const std::optional<std::string>& version) {
  const Route& route = route_for(file);
  const platform::ProcessOptions inherited{
      .out = platform::Output::inherit, .err = platform::Output::inherit, .in = platform::Input::inherit};
  if (route.run == Run::install_then_start) {
    // Started from the temporary folder, which is emptied at boot, it would be gone and never listed.
    auto installed = install_appimage(file, version);
    if (!installed) return fail(installed.error());
    // Reached only once the copy is installed, so a failed install keeps the download. The command
    // below is built from the installed path and does not need this file.
    discard_taken_file(file);
    const auto command = route.command(*installed);
    auto started = platform::start_detached(command.program, command.args, inherited);
    if (!started) return fail(started.error());
    return exit_answer(0);
  }
  const auto command = route.command(file);
  auto ended = platform::run_process(command.program, command.args, inherited);
  if (!ended) return fail(ended.error());
  // The exit code is not looked at, so the file goes after a failed setup too; only a run that
  // gave no result returns earlier and keeps it.
  if (route.run == Run::wait_then_delete) discard_taken_file(file);
  return exit_answer(exit_code_of(*ended));
}

Result<Json> sendal_install_body(const TakenDownload& taken, const InstallerKeys& keys,
                                 const std::optional<std::string>& version) {
  if (!is_complete(taken)) {
    discard_taken_file(taken.file);
    return fail("incomplete download");
  }
  // A refused download goes back where it was received, unstarted, rather than linger aside.
  if (auto verified = verify_installer_signature(taken.file, keys); !verified) {
    put_back_taken_download(taken);
    return fail(verified.error());
  }
  return run_installer_task(taken.file, version);
}

}  // namespace orvik::sendal
