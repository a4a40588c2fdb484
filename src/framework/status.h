// Results of framework operations: success or the error text that the page will see.
#pragma once

#include "util/result.h"

namespace orvik::framework {

using orvik::fail;
using orvik::ok;
using orvik::Result;
using orvik::Status;

}  // namespace orvik::framework
