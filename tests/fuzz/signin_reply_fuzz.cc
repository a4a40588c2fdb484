// The sign-in service's replies, read as one JSON value: a raw NUL anywhere makes a reply bad, and
// otherwise the reader agrees with the command road's reader.
#include "framework/gtk/json_reader.h"
#include "fuzz_support.h"
#include "util/json.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view text = fuzz::as_text(data, size);
  const Json reply = parse_json_text(text);
  if (text.find('\0') != std::string_view::npos) {
    fuzz::require(reply.is_discarded(), "a NUL makes the reply bad");
    return 0;
  }
  if (reply.is_discarded() || !is_valid_utf8(text)) return 0;
  const std::optional<Json> twin = framework::gtk::read_json(text);
  fuzz::require(twin && *twin == reply, "both readers give the same value");
  return 0;
}
