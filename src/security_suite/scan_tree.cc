#include "security_suite/scan_tree.h"

#include <dirent.h>

#include <set>
#include <utility>

#include "platform/open_readable.h"
#include "security_suite/folder_listing.h"
#include "security_suite/match_signature.h"
#include "security_suite/test_string.h"
#include "util/text.h"

namespace orvik::security_suite {
namespace {

using platform::Readable;

// The process shares its descriptor limit (often 1024) with everything else; deeper folders
// are reached again by name from the nearest one still open.
constexpr std::size_t held_limit = 64;

// `path` text followed by "/" (not doubled) and `name`.
void append_entry(std::string& path, std::string_view name) {
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

// A file's test: it counts, and it is read when it is a regular file we could open.
void test_entry(const Readable& opened, const std::string& path, ScanTally& tally) {
  ++tally.scanned;
  if (opened.kind != Readable::Kind::file) return;
  if (holds_test_string(opened.fd.get(), opened.info.st_size, opened.info.st_blocks)) {
    tally.findings.push_back({decode_utf8_lossy(path)});
  }
}

using Identity = std::pair<dev_t, ino_t>;
Identity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// A folder being walked: the names read when it was entered, and the next one to visit.
struct Frame {
  platform::UniqueFd fd;  // closed when the walk had to give it up for a deeper one
  std::string name;       // its name in the folder above (empty for the root)
  std::size_t path_size;  // its path is the first path_size bytes of the walk's path
  Identity identity;
  std::vector<ListedEntry> entries;
  std::size_t next = 0;

  bool done() const { return next == entries.size(); }
};

class Walk {
 public:
  Walk(std::string_view root, ScanTally& tally) : root_(root), path_(root), tally_(tally) {}

  void run() {
    visit(platform::open_readable(root_), "");
    while (!frames_.empty()) {
      const std::size_t top = frames_.size() - 1;
      path_.resize(frames_[top].path_size);
      if (frames_[top].done()) {
        if (frames_[top].fd) --held_;
        frames_.pop_back();
        continue;
      }
      if (!reopen(top)) continue;
      const ListedEntry entry = frames_[top].entries[frames_[top].next++];
      append_entry(path_, entry.name);
      const Frame& frame = frames_[top];
      visit(platform::open_readable_at(frame.fd.get(), entry.name.c_str(), entry.type, frame.identity.first),
            entry.name);
    }
  }

 private:
  void visit(Readable opened, const std::string& name) {
    switch (opened.kind) {
      case Readable::Kind::folder:
        return enter(std::move(opened), name);
      case Readable::Kind::unlistable_folder:
        return;
      case Readable::Kind::file:
      case Readable::Kind::unreadable:
        return test_entry(opened, path_, tally_);
    }
  }

  void enter(Readable opened, const std::string& name) {
    const Identity identity = identity_of(opened.info);
    if (!entered_.insert(identity).second) return;  // a cycle, or a second way to the same folder
    auto entries = list_folder(opened.fd.get());
    frames_.push_back({std::move(opened.fd), name, path_.size(), identity, std::move(entries)});
    hold_one_more();
  }

  void hold_one_more() {
    if (++held_ <= held_limit) return;
    for (auto& frame : frames_) {
      if (frame.fd) {
        frame.fd = {};
        --held_;
        return;
      }
    }
  }

  // Makes sure frame `k` holds its folder again, opening it name by name from the nearest frame
  // above that still holds one (or from the root's path). A folder that is no longer the one
  // entered ends its frame and the frames below it.
  bool reopen(std::size_t k) {
    if (frames_[k].fd) return true;
    std::size_t from = k;
    while (from > 0 && !frames_[from - 1].fd) --from;
    for (std::size_t i = from; i <= k; ++i) {
      Readable opened = i == 0 ? platform::open_readable(root_)
                               : platform::open_readable_at(frames_[i - 1].fd.get(), frames_[i].name.c_str(),
                                                            DT_UNKNOWN, frames_[i - 1].identity.first);
      if (opened.kind != Readable::Kind::folder || identity_of(opened.info) != frames_[i].identity) {
        for (std::size_t j = i; j <= k; ++j) frames_[j].next = frames_[j].entries.size();
        return false;
      }
      frames_[i].fd = std::move(opened.fd);
      hold_one_more();
    }
    return true;
  }

  const std::string root_;
  std::string path_;  // the path text of the entry being visited
  ScanTally& tally_;
  std::vector<Frame> frames_;
  std::set<Identity> entered_;
  std::size_t held_ = 0;
};

}  // namespace

Json to_json(const ScanFinding& finding) { return {{"path", finding.path}, {"signature", signature_name}}; }

Json findings_json(const ScanTally& tally) {
  Json out = Json::array();
  for (const auto& finding : tally.findings) out.push_back(to_json(finding));
  return out;
}

void scan_tree(std::string_view path, ScanTally& tally) { Walk(path, tally).run(); }

void scan_folder_entries(std::string_view path, ScanTally& tally) {
  const Readable folder = platform::open_readable(path);
  if (folder.kind != Readable::Kind::folder) return;
  for (const auto& entry : list_folder(folder.fd.get())) {
    std::string entry_path(path);
    append_entry(entry_path, entry.name);
    test_entry(
        platform::open_readable_at(folder.fd.get(), entry.name.c_str(), entry.type, folder.info.st_dev),
        entry_path, tally);
  }
}

}  // namespace orvik::security_suite
