// Which processes own an application window on the X display.
#pragma once

#include <cstdint>
#include <vector>

namespace orvik::platform {

// The _NET_WM_PID of each window of the window manager's _NET_CLIENT_LIST on DISPLAY, in the
// list's order and each pid once. Left out: windows without a pid, windows of another machine
// (a WM_CLIENT_MACHINE other than this host name; none counts as this machine) and windows that
// ask to stay off the taskbar. Empty without a display or a window manager. One connection per
// call; a window that vanishes meanwhile is passed over.
std::vector<std::uint32_t> list_window_owner_pids();

}  // namespace orvik::platform
