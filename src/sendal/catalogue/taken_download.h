// Taking the finished download out of the catalogue slot for installing.
//
// The file is moved, under the slot's lock, into a fresh private folder of its own beside the
// download folder, keeping its name. A begin with the same name afterwards creates a new file at
// the old place, so nothing it writes can reach the file that is checked and started.
#pragma once

#include <cstdint>
#include <filesystem>

#include "framework/state.h"
#include "sendal/download_slot.h"
#include "util/result.h"

namespace orvik::sendal {

struct TakenDownload {
  std::filesystem::path file;      // alone in a private folder of its own
  std::filesystem::path download;  // where it was received
  std::uint64_t total = 0;
  std::uint64_t written = 0;
};

// Empties the slot whatever happens and gives its download moved into a fresh folder. Fails with
// "no download in progress" when the slot is empty, "incomplete download" when the file is no
// longer there, and the operating system's text when the folder cannot be made or the move fails
// otherwise (the file is then deleted: nothing refers to it any more).
Result<TakenDownload> take_catalogue_download(framework::Managed<CatalogueSlot>& slot);

// Moves the taken file back to where it was received, unless a new download stands there (the
// file is then deleted), and removes its folder; failures are ignored.
void put_back_taken_download(const TakenDownload& taken);

// Deletes the taken file and then its folder (only when empty), ignoring failures.
void discard_taken_file(const std::filesystem::path& file);

}  // namespace orvik::sendal
