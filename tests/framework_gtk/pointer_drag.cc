#include "pointer_drag.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace orvik::test {

bool drag_pointer(std::pair<int, int> from, std::pair<int, int> to) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // Each event is given a moment, so the toolkit sees a drag rather than a jump.
  auto then_wait = [display] {
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  };
  XTestFakeMotionEvent(display, -1, from.first, from.second, 0);
  then_wait();
  XTestFakeButtonEvent(display, 1, True, 0);
  then_wait();
  constexpr int steps = 12;
  for (int i = 1; i <= steps; ++i) {
    XTestFakeMotionEvent(display, -1, from.first + (to.first - from.first) * i / steps,
                         from.second + (to.second - from.second) * i / steps, 0);
    then_wait();
  }
  // Linger over the target: a web view answers whether it takes the drop only once its web
  // process has seen the motion, and a drop before that answer is refused.
  for (int i = 0; i < 12; ++i) {
    XTestFakeMotionEvent(display, -1, to.first + i % 2, to.second, 0);
    then_wait();
  }
  XTestFakeButtonEvent(display, 1, False, 0);
  then_wait();
  XCloseDisplay(display);
  return true;
}

}  // namespace orvik::test
