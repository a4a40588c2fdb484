#include "pc_optimizer/junk_sources.h"

#include "platform/environment.h"
#include "platform/private_dir.h"
#include "util/text.h"

namespace orvik::pc_optimizer {

std::optional<std::string> junk_source_folder(const JunkSource& source) {
  if (source.variable.empty()) return platform::temp_dir().native();
  auto value = platform::env_var(source.variable);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return *value + std::string(source.suffix);
}

}  // namespace orvik::pc_optimizer
