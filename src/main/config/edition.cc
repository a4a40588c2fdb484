#include "main/config/edition.h"

#include <orvik/build_settings.h>

#include <algorithm>

namespace orvik::config {

bool is_edition(std::string_view name) { return std::ranges::find(editions, name) != editions.end(); }

std::string panel_address(std::string_view service_origin, std::string_view edition) {
  return std::string(service_origin) + "/app/" + std::string(edition) +
         "?standalone=1&sv=" + build::build_version;
}

}  // namespace orvik::config
