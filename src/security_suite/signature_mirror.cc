#include "security_suite/signature_mirror.h"

#include "util/text.h"

namespace orvik::security_suite {

std::vector<std::string> mirror_check_arguments(std::string_view mirror) {
  return {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", std::string(mirror)};
}

bool mirror_answered(std::string_view output) { return trim(output) == "200"; }

}  // namespace orvik::security_suite
