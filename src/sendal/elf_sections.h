// Finding named sections of an ELF file through its section headers, every offset checked
// against the file's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "util/result.h"

namespace orvik::sendal {

struct ElfSection {
  std::uint64_t offset = 0;  // where its bytes lie in the file
  std::uint64_t size = 0;
};

// The section called `name` in the ELF file open at `fd` (32 or 64 bits, either byte order):
// none when there is no such section; an error when the file is not ELF, a header or name lies
// outside the file, the section has no bytes in the file, or the name is given twice.
Result<std::optional<ElfSection>> find_elf_section(int fd, std::uint64_t file_size, std::string_view name);

}  // namespace orvik::sendal
