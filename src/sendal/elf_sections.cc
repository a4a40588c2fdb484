#include "sendal/elf_sections.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "sendal/file_io.h"

namespace orvik::sendal {
namespace {

constexpr std::uint32_t section_without_bytes = 8;  // SHT_NOBITS

// Where the fields that matter lie, for one ELF class.
struct Layout {
  std::size_t header_bytes, shoff_at, shentsize_at, shnum_at, shstrndx_at;
  std::size_t section_bytes, sh_type_at, sh_offset_at, sh_size_at, word_bytes;
};
constexpr Layout elf32{52, 32, 46, 48, 50, 40, 4, 16, 20, 4};
constexpr Layout elf64{64, 40, 58, 60, 62, 64, 4, 24, 32, 8};

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}
  std::uint64_t get(std::size_t at, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      std::uint64_t byte = bytes_[at + i];
      value |= big_endian_ ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_endian_;
};

bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

struct SectionHeader {
  std::uint32_t name = 0, type = 0;
  std::uint64_t offset = 0, size = 0;
};

}  // namespace

Result<std::optional<ElfSection>> find_elf_section(int fd, std::uint64_t file_size, std::string_view wanted) {
  std::array<std::uint8_t, 64> ident{};
  if (file_size < elf32.header_bytes || !read_exact(fd, 0, std::span(ident.data(), elf32.header_bytes))) {
    return fail("not an ELF file");
  }
  if (ident[0] != 0x7f || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F')
    return fail("not an ELF file");
  if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) return fail("not an ELF file");
  const Layout& l = ident[4] == 2 ? elf64 : elf32;
  if (file_size < l.header_bytes || !read_exact(fd, 0, std::span(ident.data(), l.header_bytes))) {
    return fail("not an ELF file");
  }
  const bool big_endian = ident[5] == 2;
  Reader header(ident, big_endian);
  const std::uint64_t shoff = header.get(l.shoff_at, l.word_bytes);
  const std::uint64_t shentsize = header.get(l.shentsize_at, 2);
  const std::uint64_t shnum = header.get(l.shnum_at, 2);
  const std::uint64_t shstrndx = header.get(l.shstrndx_at, 2);
  if (shoff == 0) return std::optional<ElfSection>{};
  if (shoff >= file_size) return fail("section headers outside the file");
  if (shentsize < l.section_bytes) return fail("bad section header size");

  auto section_at = [&](std::uint64_t index) -> Result<SectionHeader> {
    if (index >= (file_size - shoff) / shentsize) return fail("section header outside the file");
    const std::uint64_t at = shoff + index * shentsize;
    if (!fits(at, l.section_bytes, file_size)) return fail("section header outside the file");
    std::array<std::uint8_t, 64> raw{};
    if (auto read = read_exact(fd, at, std::span(raw.data(), l.section_bytes)); !read)
      return fail(read.error());
    Reader r(raw, big_endian);
    return SectionHeader{static_cast<std::uint32_t>(r.get(0, 4)),
                         static_cast<std::uint32_t>(r.get(l.sh_type_at, 4)),
                         r.get(l.sh_offset_at, l.word_bytes), r.get(l.sh_size_at, l.word_bytes)};
  };

  // A count of 0 or the index SHN_XINDEX would send us to the extended numbering of files with
  // tens of thousands of sections, which no AppImage has: refused like any malformed header.
  if (shnum == 0 || shnum > (file_size - shoff) / shentsize) {
    return fail("section headers outside the file");
  }
  if (shstrndx >= shnum) return fail("bad string table index");
  auto names = section_at(shstrndx);
  if (!names) return fail(names.error());
  if (names->type == section_without_bytes || !fits(names->offset, names->size, file_size)) {
    return fail("string table outside the file");
  }
  std::vector<std::uint8_t> table(static_cast<std::size_t>(names->size));
  if (auto read = read_exact(fd, names->offset, table); !read) return fail(read.error());

  std::optional<ElfSection> found;
  for (std::uint64_t i = 0; i < shnum; ++i) {
    auto section = section_at(i);
    if (!section) return fail(section.error());
    if (section->name >= table.size()) return fail("section name outside the string table");
    const char* begin = reinterpret_cast<const char*>(table.data()) + section->name;
    const std::size_t end = std::string_view(begin, table.size() - section->name).find('\0');
    if (end == std::string_view::npos) return fail("section name not terminated");
    const std::string_view name(begin, end);
    if (name != wanted) continue;
    if (found) return fail("section given twice");
    if (section->type == section_without_bytes || !fits(section->offset, section->size, file_size)) {
      return fail("section outside the file");
    }
    found = ElfSection{section->offset, section->size};
  }
  return found;
}

}  // namespace orvik::sendal
