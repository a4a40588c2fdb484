// What start-up fixes before the set-up step runs, and never changes afterwards.
#pragma once

#include <string>

namespace orvik::shell {

struct LaunchContext {
  std::string app_name;   // the localized display name: the titles of the splash and main windows
  std::string start_url;  // the panel address or an accepted deep link, as written
};

}  // namespace orvik::shell
