// The one walk over the junk sources that the scan and the clean share, so the scan lists exactly
// what a clean at the same moment would try to move.
//
// Each source folder is opened once and listed whole before any entry is tested. Each entry gets
// one lstat, and a link a second stat through it; the followed result decides the type, the
// entry's own (unfollowed) result the owner. Nothing is opened and no folder is entered.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pc_optimizer/folder_listing.h"
#include "pc_optimizer/junk_sources.h"
#include "platform/file_id.h"

namespace orvik::pc_optimizer {

struct ListedSource {
  const JunkSource* source = nullptr;
  std::string folder_text;  // the folder's path as the environment gave it, as text
  FolderListing listing;
  platform::FileId id;
};

// An entry that passed its source's test.
struct JunkCandidate {
  const std::string* name = nullptr;  // in the source's listing
  platform::FileId own;               // the entry itself: a link's own identity
  platform::FileId target;            // what it leads to (the entry itself when not a link)
  std::uint64_t size = 0;             // the length, links followed
};

// Calls `visit` for every entry of every source, in source order and then listing order, that
// is of its source's kind (links followed) and that the effective user owns itself (its lstat):
// /tmp is shared, and a clean as root must not take other users' files. A source that is unset,
// not UTF-8 or cannot be listed is passed over.
void walk_junk(const std::function<void(const ListedSource&, const JunkCandidate&)>& visit);

// The entry's path as text (U+FFFD for bytes that are not UTF-8).
std::string path_text(const ListedSource& source, const JunkCandidate& entry);

// Whether the recycle folder `recycle` is the source itself, or the entry or what it leads to.
bool is_recycle_folder(const ListedSource& source, const JunkCandidate& entry,
                       const std::optional<platform::FileId>& recycle);

}  // namespace orvik::pc_optimizer
