#include "pc_optimizer/junk_scan.h"

#include "pc_optimizer/junk_walk.h"
#include "pc_optimizer/recycle_folder.h"

namespace orvik::pc_optimizer {

Json JunkEntry::to_json() && {
  Json item = Json::object();
  item["name"] = std::move(name);
  item["size"] = size;
  item["type"] = type;
  return item;
}

Json scan_junk() {
  RecycleFolder recycle;
  recycle.look_again();
  Json junk = Json::array();
  walk_junk([&](const ListedSource& source, const JunkCandidate& entry) {
    if (is_recycle_folder(source, entry, recycle.id())) return;
    junk.push_back(JunkEntry{path_text(source, entry), entry.size, source.source->type}.to_json());
  });
  return {{"junk", std::move(junk)}};
}

}  // namespace orvik::pc_optimizer
