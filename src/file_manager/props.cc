#include "file_manager/props.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "file_manager/file_entry.h"
#include "file_manager/folder_listing.h"
#include "file_manager/path_checks.h"
#include "util/path_rules.h"

namespace orvik::file_manager {
namespace {

struct Totals {
  std::uint64_t bytes = 0, dirs = 0, files = 0;
};

Totals count_below(const std::string& root, const PropsBounds& bounds) {
  Totals totals;
  std::uint64_t visits = 0;
  std::vector<std::string> folders{root};
  std::string name;
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    auto listing = FolderListing::open(folder);
    if (!listing) continue;
    while (auto item = listing->next()) {
      if (++visits > bounds.max_visits) return totals;
      name.assign(item->name);
      struct stat own;
      if (::fstatat(listing->fd(), name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(own.st_mode)) {
        ++totals.dirs;
        folders.push_back(join_path(posix_path_rules, folder, name));
      } else {
        ++totals.files;
        totals.bytes += static_cast<std::uint64_t>(own.st_size);
      }
    }
  }
  return totals;
}

}  // namespace

Result<Json> fm_props(const std::string& path, const PropsBounds& bounds) {
  if (has_nul(path)) return fail("not found");
  auto entry = read_file_entry(path);
  if (!entry) return fail("not found");
  const bool folder = entry->facts.dir;
  Json answer = to_json(*entry);
  if (folder) {
    const Totals totals = count_below(path, bounds);
    answer["contains"] = {{"bytes", totals.bytes}, {"dirs", totals.dirs}, {"files", totals.files}};
  }
  return answer;
}

}  // namespace orvik::file_manager
