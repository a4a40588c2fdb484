// Internal to the platform layer: the process environment is one shared array, and the C library
// does not guard reading it against setenv on another thread. Every read and change that goes
// through this layer (the runner's copy for a child included) holds this lock.
#pragma once

#include <mutex>

namespace orvik::platform {

std::mutex& environment_lock();

}  // namespace orvik::platform
