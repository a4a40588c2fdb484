#include "security_suite/record_name.h"

#include "util/text.h"

namespace orvik::security_suite {

std::string record_name(std::string_view path) {
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") last = component;
    start = end + 1;
  }
  if (last.empty() || last == ".." || !is_valid_utf8(last)) return "file";
  return std::string(last);
}

}  // namespace orvik::security_suite
