#include "file_manager/listing_order.h"

#include "util/text.h"

namespace orvik::file_manager {

ListingKey listing_key(const Json& entry) {
  int rank = 2;
  std::string name;
  if (entry.is_object()) {
    if (auto dir = entry.find("dir"); dir != entry.end() && dir->is_boolean())
      rank = dir->get<bool>() ? 0 : 1;
    if (auto text = entry.find("name"); text != entry.end() && text->is_string())
      name = unicode_lowercase(text->get_ref<const std::string&>());
  }
  return {rank, std::move(name)};
}

bool compare_listing_entries(const Json& a, const Json& b) { return listing_key(a) < listing_key(b); }

}  // namespace orvik::file_manager
