#include "terminal/terminal_state.h"

#include <unistd.h>

namespace orvik::terminal {

void Wakeup::wake() const {
  const std::uint64_t one = 1;
  // A full counter still wakes the thread, so a failed write loses nothing.
  (void)!::write(eventfd.get(), &one, sizeof one);
}

TerminalState build_terminal_state() { return {}; }

bool is_terminal_app(std::string_view panel_url) {
  return panel_url.find("app/terminal") != std::string_view::npos;
}

Status require_terminal_app(std::string_view panel_url) {
  if (!is_terminal_app(panel_url)) return fail("terminal commands are only available in the Terminal app");
  return ok();
}

}  // namespace orvik::terminal
