// The terminal's output text, taken read by read: over any cutting of the bytes into reads, what
// goes out, with the tail left at the end, is the lossy decoding of all the bytes at once.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "terminal/utf8_split.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  FuzzedDataProvider input(data, size);
  std::string whole, sent, pending;
  while (input.remaining_bytes() > 0) {
    const std::string read = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    whole += read;
    pending += read;
    sent += terminal::take_complete_text(pending);
    fuzz::require(pending.size() <= 3, "at most a character's beginning waits");
  }
  fuzz::require(sent + decode_utf8_lossy(pending) == decode_utf8_lossy(whole),
                "reads join into the decoding of the whole");
  return 0;
}
