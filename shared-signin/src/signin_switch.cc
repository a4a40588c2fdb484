#include "shared_signin/signin_switch.h"

#include "platform/environment.h"
#include "util/text.h"

namespace orvik::shared_signin {

bool shared_signin_enabled() {
  auto value = platform::env_var("ORVIK_SHARED_SIGNIN");
  if (!value || !is_valid_utf8(*value)) return true;
  return trim(*value) != "0";
}

}  // namespace orvik::shared_signin
