// Real pointer events on the test display (XTest), as a user's hand makes them.
#pragma once

#include <utility>

namespace orvik::test {

// Presses the first button at `from` (screen coordinates), moves to `to` in small steps and lets
// go there. False when the display cannot be opened.
bool drag_pointer(std::pair<int, int> from, std::pair<int, int> to);

}  // namespace orvik::test
