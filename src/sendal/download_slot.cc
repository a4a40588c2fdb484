#include "sendal/download_slot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.h"
#include "sendal/download_folder.h"
#include "sendal/file_io.h"
#include "sendal/installer_name.h"
#include "util/text.h"

namespace orvik::sendal {

void register_download_slots(framework::App& app) {
  remove_earlier_install_folders();
  app.states().manage(UpdateSlot{});
  app.states().manage(CatalogueSlot{});
}

std::string path_text(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

Result<std::filesystem::path> create_download_file(std::string_view folder_name, std::string_view filename) {
  auto name = clean_installer_name(filename);
  if (!name) return fail(name.error());
  auto folder = private_download_folder(folder_name);
  if (!folder) return fail(folder.error());
  auto file_path = *folder / *name;
  // A new file rather than the old one emptied: an install may still be reading the old one, and
  // whatever else stands at the name (a FIFO would block the open) is not ours to write to.
  if (::unlink(file_path.c_str()) != 0 && errno != ENOENT) return fail(platform::last_os_error());
  auto file = open_file(file_path, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK);
  if (!file) return fail(file.error());
  if (auto closed = file->close(); !closed) return fail(closed.error());
  return file_path;
}

Result<std::uint64_t> append_to_download(DownloadSlot& slot, std::span<const std::uint8_t> bytes) {
  if (!slot.path) return fail("no download in progress");
  // Without blocking on anything but a regular file: something else may have been put at the
  // name since begin, and a FIFO without a reader would hold the main thread in open().
  auto file = open_file(*slot.path, O_WRONLY | O_APPEND | O_NONBLOCK);
  if (!file) return fail(file.error());
  if (auto size = regular_file_size(file->get()); !size) return fail(size.error());
  if (auto wrote = write_all(file->get(), bytes); !wrote) return fail(wrote.error());
  // A write the system reports only at close has not reached the file either.
  if (auto closed = file->close(); !closed) return fail(closed.error());
  slot.written += bytes.size();
  return slot.written;
}

Result<DownloadSnapshot> snapshot_download(const DownloadSlot& slot) {
  if (!slot.path) return fail("no download in progress");
  return DownloadSnapshot{*slot.path, slot.total, slot.written};
}

}  // namespace orvik::sendal
