#include "file_manager/listing.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "file_manager/file_entry.h"
#include "file_manager/folder_listing.h"
#include "file_manager/listing_order.h"
#include "file_manager/path_checks.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {

Result<Json> fm_list(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  auto listing = FolderListing::open(path);
  if (!listing) return fail(listing.error());

  std::vector<FileEntry> entries;
  std::vector<ListingKey> keys;
  std::string name;
  while (auto item = listing->next()) {
    name.assign(item->name);
    auto entry = read_file_entry_at(listing->fd(), name, join_path(posix_path_rules, path, name));
    if (!entry) continue;
    // Each name is lower-cased once, not once per comparison.
    keys.push_back({entry->dir ? 0 : 1, unicode_lowercase(entry->name)});
    entries.push_back(std::move(*entry));
  }
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  Json sorted = Json::array();
  sorted.get_ref<Json::array_t&>().reserve(order.size());
  for (const std::size_t at : order) sorted.push_back(to_json(std::move(entries[at])));
  const auto parent = parent_path(posix_path_rules, path);
  return Json{{"entries", std::move(sorted)},
              {"parent", parent ? Json(json_text(*parent)) : Json(nullptr)},
              {"path", json_text(path)}};
}

}  // namespace orvik::file_manager
