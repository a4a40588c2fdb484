#include "pc_optimizer/junk_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc_optimizer/path_text.h"
#include "util/text.h"

namespace orvik::pc_optimizer {
namespace {

std::optional<ListedSource> list_source(const JunkSource& source) {
  auto folder = junk_source_folder(source);
  if (!folder) return std::nullopt;
  auto listing = list_folder(*folder);
  if (!listing) return std::nullopt;
  struct stat info {};
  if (fstat(listing->fd.get(), &info) != 0) return std::nullopt;
  return ListedSource{&source, decode_utf8_lossy(*folder), std::move(*listing), platform::file_id_of(info)};
}

bool is_of_kind(EntryKind kind, mode_t mode) {
  return kind == EntryKind::file ? S_ISREG(mode) : S_ISDIR(mode);
}

std::optional<JunkCandidate> test_entry(const ListedSource& source, const std::string& name, uid_t user) {
  const int folder = source.listing.fd.get();
  struct stat own {};
  if (fstatat(folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 || own.st_uid != user)
    return std::nullopt;
  struct stat followed = own;
  if (S_ISLNK(own.st_mode) && fstatat(folder, name.c_str(), &followed, 0) != 0) return std::nullopt;
  if (!is_of_kind(source.source->taken, followed.st_mode)) return std::nullopt;
  return JunkCandidate{&name, platform::file_id_of(own), platform::file_id_of(followed),
                       static_cast<std::uint64_t>(followed.st_size)};
}

}  // namespace

void walk_junk(const std::function<void(const ListedSource&, const JunkCandidate&)>& visit) {
  const uid_t user = geteuid();
  for (const auto& source : JUNK_SOURCES) {
    auto listed = list_source(source);
    if (!listed) continue;
    for (const auto& name : listed->listing.names) {
      if (auto entry = test_entry(*listed, name, user)) visit(*listed, *entry);
    }
  }
}

// Decoding the folder once and then only the name gives the same text: the two meet at an ASCII
// byte, which ends any broken sequence before it.
std::string path_text(const ListedSource& source, const JunkCandidate& entry) {
  return join_path_text(source.folder_text, decode_utf8_lossy(*entry.name));
}

bool is_recycle_folder(const ListedSource& source, const JunkCandidate& entry,
                       const std::optional<platform::FileId>& recycle) {
  return recycle && (source.id == *recycle || entry.own == *recycle || entry.target == *recycle);
}

}  // namespace orvik::pc_optimizer
