#include "pc_optimizer/path_text.h"

namespace orvik::pc_optimizer {

std::string join_path_text(std::string_view folder, std::string_view name, char separator) {
  std::string joined(folder);
  if (!(joined.ends_with(separator) || joined.ends_with('/'))) joined += separator;
  joined += name;
  return joined;
}

}  // namespace orvik::pc_optimizer
