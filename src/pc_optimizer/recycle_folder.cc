#include "pc_optimizer/recycle_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "util/text.h"

namespace orvik::pc_optimizer {
namespace {

std::optional<std::string> recycle_bin_text() {
  auto value = platform::env_var("RECYCLE_BIN");
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

void RecycleFolder::look_again() {
  auto text = recycle_bin_text();
  if (text == text_) return;
  text_ = std::move(text);
  fd_ = platform::UniqueFd();
  id_.reset();
  owned_ = false;
  if (!text_) return;
  platform::UniqueFd fd(open(text_->c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0) return;
  fd_ = std::move(fd);
  id_ = platform::file_id_of(info);
  owned_ = info.st_uid == geteuid();
}

}  // namespace orvik::pc_optimizer
