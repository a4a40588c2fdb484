// The download slots: a file that the page streams into the shell in base64 chunks.
//
// Each slot holds at most one download. The two slots are distinct types so that the managed
// states keep them apart; both are registered empty at set-up and live for the whole process.
//
//   auto slot = call.state<UpdateSlot>("slot");
//   auto path = begin_download(**slot, "Setup.exe", 4096);     // the file, empty
//   auto counts = receive_chunk(**slot, "TVqQAAMAAAAEAAAA");    // appends, gives `written`
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "framework/state.h"
#include "util/base64.h"
#include "util/result.h"

namespace orvik::sendal {

struct DownloadSlot {
  std::optional<std::filesystem::path> path;  // none: no download in progress
  std::uint64_t total = 0;                    // announced at begin; 0 means unknown
  std::uint64_t written = 0;                  // bytes appended since begin
};

struct UpdateSlot : DownloadSlot {
  static constexpr std::string_view folder_name = "orvik-update";
};

struct CatalogueSlot : DownloadSlot {
  static constexpr std::string_view folder_name = "orvik-sendal";
};

// Registers both slots empty, the update slot first, after removing what installs of an earlier
// run left in the download folders (remove_earlier_install_folders).
void register_download_slots(framework::App& app);

// A path as the page sees it: text, with U+FFFD for bytes that are not UTF-8.
std::string path_text(const std::filesystem::path& path);

// Cleans `filename` and makes its file, new and empty, in the download folder `folder_name`:
// whatever stood at the name is removed first, never truncated or written through, so an install
// still reading an earlier download of that name keeps its bytes.
Result<std::filesystem::path> create_download_file(std::string_view folder_name, std::string_view filename);

// Appends `bytes` to the slot's file (the slot's lock held by the caller) and counts them; a
// write that fails leaves `written` as it was.
Result<std::uint64_t> append_to_download(DownloadSlot& slot, std::span<const std::uint8_t> bytes);

// The slot after a chunk.
struct ChunkCounts {
  std::uint64_t written = 0;
  std::uint64_t total = 0;
};

// A new download in `slot`: its file is created (or emptied) first, then the slot points at it
// with `written` 0. Gives the file's path.
template <class Slot>
Result<std::filesystem::path> begin_download(framework::Managed<Slot>& slot, std::string_view filename,
                                             std::optional<std::uint64_t> total) {
  auto file = create_download_file(Slot::folder_name, filename);
  if (!file) return fail(file.error());
  auto locked = slot.lock();
  locked->path = *file;
  locked->total = total.value_or(0);
  locked->written = 0;
  return file;
}

// Decodes `data` (before the lock, so bad text is refused even with no download) and appends it
// under the slot's lock, so appends never interleave.
template <class Slot>
Result<ChunkCounts> receive_chunk(framework::Managed<Slot>& slot, std::string_view data) {
  auto bytes = decode_base64(data);
  if (!bytes) return fail(bytes.error());
  auto locked = slot.lock();
  auto written = append_to_download(*locked, *bytes);
  if (!written) return fail(written.error());
  return ChunkCounts{*written, locked->total};
}

// A copy of a slot's download taken under its lock, for the install checks that run without it.
struct DownloadSnapshot {
  std::filesystem::path path;
  std::uint64_t total = 0;
  std::uint64_t written = 0;
};

// The slot's download, or "no download in progress".
Result<DownloadSnapshot> snapshot_download(const DownloadSlot& slot);

}  // namespace orvik::sendal
