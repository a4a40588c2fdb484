#include "sendal/installer_handoff.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/os_error.h"
#include "sendal/download_folder.h"
#include "sendal/file_io.h"
#include "sendal/installer_signature.h"

namespace orvik::sendal {
namespace {

// Removes the copy's folder unless the check passed.
struct CopyFolder {
  std::filesystem::path path;
  bool keep = false;
  ~CopyFolder() {
    if (keep || path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

Result<CheckedInstaller> check_downloaded_installer(const DownloadSnapshot& download,
                                                    const InstallerKeys& keys) {
  auto source = open_file(download.path, O_RDONLY | O_NONBLOCK);
  if (!source) return fail("incomplete download");
  auto size = regular_file_size(source->get());
  if (!size || *size == 0 || *size != download.written) return fail("incomplete download");
  if (download.total != 0 && download.total != download.written) return fail("size mismatch");

  const auto name = download.path.filename();
  auto folder = fresh_private_subfolder(download.path.parent_path(), install_folder_prefix);
  if (!folder) return fail(folder.error());
  CopyFolder guard{*folder};
  const auto copy_path = *folder / name;
  auto copy = open_file(copy_path, O_WRONLY | O_CREAT | O_EXCL);
  if (!copy) return fail(copy.error());
  auto copied = copy_bytes(source->get(), *size, copy->get());
  if (!copied) return fail(copied.error());
  // The download shrank while it was copied: what was measured is no longer there.
  if (*copied != *size) return fail("incomplete download");
  if (auto closed = copy->close(); !closed) return fail(closed.error());

  if (auto verified = verify_installer_signature(copy_path, keys); !verified) return fail(verified.error());
  const auto kind = installer_kind(name.string()).value_or(InstallerKind::deb);
  if (kind == InstallerKind::appimage && ::chmod(copy_path.c_str(), 0700) != 0) {
    return fail(platform::last_os_error());
  }
  guard.keep = true;
  return CheckedInstaller{download.path, copy_path, kind};
}

}  // namespace orvik::sendal
