#include "file_manager/search.h"

#include <vector>

#include "file_manager/file_entry.h"
#include "file_manager/folder_listing.h"
#include "file_manager/path_checks.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {

namespace {

// "complete" sorts before "entries" but is known only once they are.
JsonText search_answer(bool complete, JsonWriter found) {
  found.end_array();
  JsonWriter out;
  out.reserve(found.size() + 32);
  out.begin_object().key<"complete">().boolean(complete).key<"entries">().value(std::move(found).finish());
  out.end_object();
  return std::move(out).finish();
}

}  // namespace

JsonText fm_search(const std::string& root, const std::string& query, std::uint64_t limit,
                   const SearchBounds& bounds) {
  JsonWriter found;
  found.begin_array();
  if (has_nul(root) || has_nul(query)) return search_answer(true, std::move(found));
  const std::string wanted = unicode_lowercase(query);
  std::uint64_t visits = 0, matches = 0;
  bool cut = false;
  std::vector<std::string> folders{root};
  std::string name;
  while (!folders.empty() && !cut) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    auto listing = FolderListing::open(folder);
    if (!listing) continue;
    while (auto item = listing->next()) {
      if (++visits > bounds.max_visits || matches >= limit) {
        cut = true;
        break;
      }
      name.assign(item->name);
      const bool folder_entry = is_folder_entry(listing->fd(), *item);
      if (unicode_lowercase(name).find(wanted) != std::string::npos) {
        const std::string path = join_path(posix_path_rules, folder, name);
        if (auto entry = read_file_entry_at(listing->fd(), name, path)) {
          write_file_entry(found, entry->facts, entry->texts());
          ++matches;
        }
        if (folder_entry) folders.push_back(path);
      } else if (folder_entry) {
        folders.push_back(join_path(posix_path_rules, folder, name));
      }
    }
  }
  return search_answer(visits <= bounds.max_visits && matches < limit, std::move(found));
}

}  // namespace orvik::file_manager
