#include "file_manager/listing_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "util/text.h"

namespace orvik::file_manager {
namespace {

// What an entry sorts by, laid out to compare fast: its rank, then the first 16 bytes of its name
// as two numbers (compared as memcmp compares bytes; a shorter name is padded with NULs, which no
// name holds), and only then the whole name.
struct SortKey {
  int rank;
  std::uint64_t head, next;
  std::size_t place;
};

// The eight bytes of `text` from `at` as a big-endian number, NULs past its end.
std::uint64_t word_at(std::string_view text, std::size_t at) {
  unsigned char bytes[8]{};
  if (at < text.size()) std::memcpy(bytes, text.data() + at, std::min<std::size_t>(8, text.size() - at));
  std::uint64_t word = 0;
  for (const unsigned char byte : bytes) word = word << 8 | byte;
  return word;
}

}  // namespace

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

std::vector<std::size_t> display_order(const std::vector<ListingKeyView>& keys) {
  std::vector<SortKey> sorted;
  sorted.reserve(keys.size());
  for (std::size_t place = 0; place < keys.size(); ++place) {
    const std::string_view name = keys[place].lowered_name;
    sorted.push_back({keys[place].rank, word_at(name, 0), word_at(name, 8), place});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    return keys[a.place].lowered_name < keys[b.place].lowered_name;
  });
  std::vector<std::size_t> places;
  places.reserve(sorted.size());
  for (const SortKey& key : sorted) places.push_back(key.place);
  return places;
}

}  // namespace orvik::file_manager
