#include "pc_optimizer/disk_usage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "pc_optimizer/folder_listing.h"
#include "pc_optimizer/path_text.h"
#include "util/text.h"

namespace orvik::pc_optimizer {

Json disk_usage(const std::string& root) {
  Json usage = Json::array();
  auto listed = list_folder(root);
  if (!listed) return {{"usage", usage}};
  for (const auto& name : listed->names) {
    struct stat followed {};
    if (fstatat(listed->fd.get(), name.c_str(), &followed, 0) != 0 || !S_ISDIR(followed.st_mode)) continue;
    usage.push_back({{"name", decode_utf8_lossy(join_path_text(root, name, '/'))},
                     {"size", static_cast<std::uint64_t>(followed.st_size)},
                     {"type", "directory"}});
  }
  return {{"usage", std::move(usage)}};
}

}  // namespace orvik::pc_optimizer
