#include "pc_optimizer/junk_scan.h"

#include "pc_optimizer/junk_walk.h"
#include "pc_optimizer/recycle_folder.h"
#include "util/json_writer.h"

namespace orvik::pc_optimizer {

JsonText scan_junk() {
  RecycleFolder recycle;
  recycle.look_again();
  JsonWriter out;
  out.begin_object().key<"junk">().begin_array();
  walk_junk([&](const ListedSource& source, const JunkCandidate& entry) {
    if (is_recycle_folder(source, entry, recycle.id())) return;
    out.begin_object().key<"name">().string(path_text(source, entry)).key<"size">().number(entry.size);
    out.key<"type">().string(source.source->type).end_object();
  });
  out.end_array().end_object();
  return std::move(out).finish();
}

}  // namespace orvik::pc_optimizer
