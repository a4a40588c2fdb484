// mountinfo lines, and the octal escapes of mountinfo and maps.
#include "fuzz_support.h"
#include "platform/mounts.h"

// Decodes the whole input at once, then parses it line by line; an input whose lines are all
// refused still passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view text = fuzz::as_text(data, size);
  const std::string decoded = platform::decode_octal_escapes(text);
  fuzz::require(decoded.size() <= text.size(), "decoding never lengthens");
  // The `<=` also hands the parser the empty last piece: "a\n" gives "a", then "".
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto entry = platform::parse_mountinfo_line(text.substr(start, end - start)))
      fuzz::require(!entry->fs_type.empty() && !entry->mount_point.empty(), "a mount has a type and a place");
    start = end + 1;
  }
  return 0;
}
