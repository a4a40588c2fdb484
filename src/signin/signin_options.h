// Where the sign-in work sends its requests, and how long it may work under the device lock.
#pragma once

#include <chrono>

#include "shared_signin/net/signin_service.h"

namespace orvik::signin {

struct SigninOptions {
  // The compiled-in service; tests give a local test service.
  shared_signin::SigninService service = shared_signin::compiled_signin_service();
  // Work under the device lock ends this long after the lock was taken, ahead of the 20 s after
  // which another program may take the lock as stale.
  std::chrono::milliseconds lock_work_limit = std::chrono::seconds(18);
};

}  // namespace orvik::signin
