// Ending the application once the update installer runs, so the installer can replace it.
#pragma once

#include <chrono>

#include "framework/app.h"

namespace orvik::sendal {

inline constexpr std::chrono::milliseconds installer_exit_delay{900};

// Sleeps 0.9 s, then asks the application to exit with code 0. The body of a thread of its own.
void exit_after_installer_thread(framework::AppHandle app);

// Starts that thread, detached; a thread that cannot be made is an internal fault.
void start_exit_after_installer(framework::AppHandle app);

}  // namespace orvik::sendal
