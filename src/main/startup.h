// The steps of start-up that come before the framework takes the main thread.
#pragma once

#include <functional>
#include <string_view>

namespace orvik::shell {

// Runs `work` on a thread with an 8 MiB stack and waits for it; a thread that cannot be made
// ends the process.
void run_on_startup_thread(std::function<void()> work);

// The program name (and with it the window class) becomes the bundle identifier.
void set_identity(std::string_view identifier);

// Sets the variable to "1"; a failure ends the process.
void set_env_to_one(std::string_view name);

// WEBKIT_DISABLE_DMABUF_RENDERER and WEBKIT_DISABLE_COMPOSITING_MODE become "1" where absent; a
// variable that is present, even empty, is left as it is. Every process started later inherits
// them.
void set_render_environment();

}  // namespace orvik::shell
