// The display order of a listing: folders first, then everything else, each group by name
// lower-cased (per character, no locale) and compared byte by byte; the sort is stable.
#pragma once

#include <string>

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

}  // namespace orvik::file_manager
