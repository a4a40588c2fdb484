// Environment variables set or removed for one test and put back afterwards: the tests' shared
// helper, under the name the sign-in tests use.
#pragma once

#include "support/scoped_env.h"

namespace orvik::shared_signin::testing {

using orvik::testing::ScopedEnv;

}  // namespace orvik::shared_signin::testing
