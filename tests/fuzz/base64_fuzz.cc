// base64 as the download chunks use it: whatever the page sends decodes or is refused, and what it
// decodes to encodes to a text that decodes to the same bytes.
#include "fuzz_support.h"
#include "util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  auto decoded = decode_base64(fuzz::as_text(data, size));
  if (decoded) {
    auto again = decode_base64(encode_base64(*decoded));
    fuzz::require(again && *again == *decoded, "decode(encode(decoded)) is decoded");
  }
  auto round = decode_base64(encode_base64(std::span(data, size)));
  fuzz::require(round && std::equal(round->begin(), round->end(), data, data + size) && round->size() == size,
                "decode(encode(bytes)) is bytes");
  return 0;
}
