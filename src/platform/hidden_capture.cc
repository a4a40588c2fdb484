#include "platform/hidden_capture.h"

#include "platform/process.h"
#include "util/text.h"

namespace orvik::platform {

std::string run_hidden_capture(std::string_view program, std::span<const std::string> args) {
  auto exit =
      run_process(program, args, {.out = Output::capture, .err = Output::discard, .in = Input::closed});
  if (!exit) return {};
  return decode_utf8_lossy(exit->out);
}

}  // namespace orvik::platform
