// The folder RECYCLE_BIN names, where the clean moves junk aside. It is never created: when it is
// not there, nothing moves.
#pragma once

#include <optional>
#include <string>

#include "platform/file_id.h"
#include "platform/unique_fd.h"

namespace orvik::pc_optimizer {

class RecycleFolder {
 public:
  // Reads RECYCLE_BIN again and opens its folder (links followed) when the text differs from the
  // last look. Unset, not UTF-8 and "" all mean no recycle folder ("" would otherwise put the
  // junk at the root).
  void look_again();

  // The variable's text as last read, when it named something.
  const std::optional<std::string>& text() const { return text_; }
  // The folder, when it could be opened.
  const std::optional<platform::FileId>& id() const { return id_; }
  int fd() const { return fd_.get(); }
  // Whether entries may be moved into it: it is open and the effective user owns it.
  bool takes_entries() const { return id_ && owned_; }

 private:
  std::optional<std::string> text_;
  platform::UniqueFd fd_;
  std::optional<platform::FileId> id_;
  bool owned_ = false;
};

}  // namespace orvik::pc_optimizer
