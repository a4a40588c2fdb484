// The ELF section lookup of the AppImage check: every section it finds lies inside the file.
#include "fuzz_support.h"
#include "sendal/elf_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  auto file = fuzz::file_holding(std::span(data, size));
  for (std::string_view name : {".sha256_sig", ".sig_key", ".upd_info"}) {
    auto found = sendal::find_elf_section(file.get(), size, name);
    if (found && *found) {
      const auto& section = **found;
      fuzz::require(section.offset <= size && section.size <= size - section.offset,
                    "a section lies inside the file");
    }
  }
  return 0;
}
