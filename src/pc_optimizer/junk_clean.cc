#include "pc_optimizer/junk_clean.h"

#include <optional>

#include "pc_optimizer/junk_walk.h"
#include "pc_optimizer/move_aside.h"
#include "pc_optimizer/path_text.h"
#include "pc_optimizer/recycle_folder.h"
#include "platform/open_files.h"
#include "util/text.h"

namespace orvik::pc_optimizer {
namespace {

// Moving an entry that a program holds would pull an open log or a running program's cache out
// from under it (Linux renames what Windows refuses to).
bool is_in_use(const platform::OpenFiles& held, const std::optional<std::string>& real_folder,
               const ListedSource& source, const JunkCandidate& entry) {
  if (held.holds(entry.own)) return true;
  if (!real_folder) return false;
  const std::string real_path = join_path_text(*real_folder, *entry.name);
  return source.source->taken == EntryKind::folder ? held.holds_path_within(real_path)
                                                   : held.holds_path(real_path);
}

}  // namespace

Json CleanedEntry::to_json() const { return {{"moved_to", moved_to}, {"name", name}}; }

Json clean_junk() {
  RecycleFolder recycle;
  std::optional<platform::OpenFiles> held;
  // Where the source folder really is (links resolved), read once per source.
  const JunkSource* resolved_source = nullptr;
  std::optional<std::string> real_folder;
  Json cleaned = Json::array();
  walk_junk([&](const ListedSource& source, const JunkCandidate& entry) {
    recycle.look_again();
    if (!recycle.takes_entries() || is_recycle_folder(source, entry, recycle.id())) return;
    if (!held) held = platform::read_open_files();
    if (resolved_source != source.source) {
      resolved_source = source.source;
      real_folder = platform::descriptor_path(source.listing.fd.get());
    }
    if (is_in_use(*held, real_folder, source, entry)) return;
    auto used = move_aside(source.listing.fd.get(), *entry.name, recycle.fd(), entry.own);
    if (!used) return;
    cleaned.push_back(
        CleanedEntry{decode_utf8_lossy(*recycle.text() + "/" + *used), path_text(source, entry)}.to_json());
  });
  return {{"cleaned", std::move(cleaned)}};
}

}  // namespace orvik::pc_optimizer
