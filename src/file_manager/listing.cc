#include "file_manager/listing.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "file_manager/file_entry.h"
#include "file_manager/folder_listing.h"
#include "file_manager/listing_order.h"
#include "file_manager/path_checks.h"
#include "util/json_writer.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {
namespace {

// A run of bytes in one of the listing's texts.
struct Piece {
  std::size_t at = 0, size = 0;
};

// Every entry's texts, each kind end to end in one string: a listing of 100,000 entries makes
// no string of its own for any of them.
struct ListingTexts {
  std::string names, keys, exts;

  static Piece add(std::string& text, auto&& append) {
    const std::size_t at = text.size();
    append(text);
    return {at, text.size() - at};
  }
  static std::string_view of(const std::string& text, Piece piece) {
    return {text.data() + piece.at, piece.size};
  }
};

struct ListedEntry {
  EntryFacts facts;
  bool hidden = false;
  Piece name;  // as text (U+FFFD for bytes that are not UTF-8)
  Piece key;   // the name lower-cased, which it sorts by within its rank
  Piece ext;
  int rank() const { return facts.dir ? 0 : 1; }
};

// The bytes of an entry's answer but its texts, and then some: braces, keys, numbers, flags.
constexpr std::size_t entry_frame_bytes = 180;

}  // namespace

Result<JsonText> fm_list(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  auto listing = FolderListing::open(path);
  if (!listing) return fail(listing.error());

  // Every entry's path is this and its name: the joint is a '/', so the text of the whole is the
  // text of the two.
  const std::string folder_text = json_text(join_path(posix_path_rules, path, ""));
  std::vector<ListedEntry> entries;
  ListingTexts texts;
  while (auto item = listing->next()) {
    auto facts = read_entry_facts(listing->fd(), item->name.data());
    if (!facts) continue;
    ListedEntry entry;
    entry.facts = *facts;
    entry.hidden = item->name.starts_with('.');
    entry.name = texts.add(texts.names, [&](std::string& out) { append_json_text(out, item->name); });
    const std::string_view name = texts.of(texts.names, entry.name);
    entry.key = texts.add(texts.keys, [&](std::string& out) { append_unicode_lowercase(out, name); });
    entry.ext = texts.add(texts.exts, [&](std::string& out) { append_extension(out, name); });
    entries.push_back(entry);
  }
  std::vector<ListingKeyView> keys;
  keys.reserve(entries.size());
  for (const ListedEntry& entry : entries) keys.push_back({entry.rank(), texts.of(texts.keys, entry.key)});
  const std::vector<std::size_t> order = display_order(keys);

  JsonWriter out;
  out.reserve(entries.size() * (entry_frame_bytes + folder_text.size()) + 2 * texts.names.size() +
              texts.exts.size() + 2 * path.size() + 64);
  out.begin_object().key<"entries">().begin_array();
  std::string entry_path;
  for (const std::size_t at : order) {
    const ListedEntry& entry = entries[at];
    const std::string_view name = texts.of(texts.names, entry.name);
    entry_path.assign(folder_text).append(name);
    write_file_entry(out, entry.facts, {texts.of(texts.exts, entry.ext), entry.hidden, name, entry_path});
  }
  out.end_array().key<"parent">();
  if (const auto parent = parent_path(posix_path_rules, path))
    out.string(*parent);
  else
    out.null();
  out.key<"path">().string(path).end_object();
  return std::move(out).finish();
}

}  // namespace orvik::file_manager
