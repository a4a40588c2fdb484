/*
 * Makes a private folder and deletes it with its contents when the owning object ends.
 */
#include "sendal/scratch_folder.h"

#include <system_error>

#include "platform/private_dir.h"
#include "sendal/download_folder.h"

namespace orvik::sendal {

Result<ScratchFolder> ScratchFolder::make() {
  auto folder = fresh_private_subfolder(platform::temp_dir(), "orvik-signature-");
  if (!folder) return fail(folder.error());
  return ScratchFolder(std::move(*folder));
}

// Moving clears the source's path, so its destructor returns early and only the new owner removes
// the folder.
ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvik::sendal
