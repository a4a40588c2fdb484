// The display order of a listing: folders first, then everything else, each group by name
// lower-cased (per character, no locale) and compared byte by byte; the sort is stable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::file_manager {

// What an entry sorts by: its rank (true `dir`, false `dir`, then objects without a boolean
// `dir`) and its lower-cased name (a missing or non-text `name` counts as "").
struct ListingKey {
  int rank;
  std::string lowered_name;

  auto operator<=>(const ListingKey&) const = default;
};

ListingKey listing_key(const Json& entry);

// Whether `a` sorts before `b`.
bool compare_listing_entries(const Json& a, const Json& b);

// A ListingKey whose name is kept elsewhere.
struct ListingKeyView {
  int rank;
  std::string_view lowered_name;
};

// The places of `keys` in display order: by rank, then by name, stably.
std::vector<std::size_t> display_order(const std::vector<ListingKeyView>& keys);

}  // namespace orvik::file_manager
