// Desktop entries, which any program or user may write into the folders the shell reads: the
// catalogue's installed programs and the start-up entries.
#include "fuzz_support.h"
#include "platform/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  auto file = fuzz::file_holding(std::span(data, size));
  const std::string path = "/proc/self/fd/" + std::to_string(file.get());
  if (auto entry = platform::load_desktop_entry(path)) {
    for (std::string_view key : {"Name", "Exec", "Type", "X-Orvik-Version", "Icon", "Name[fa]"})
      (void)entry->string(key);
    (void)entry->boolean("Hidden");
    (void)entry->boolean("NoDisplay");
  }
  return 0;
}
