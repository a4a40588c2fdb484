/*
 * Walks an ar archive from header to header, noting where each member's bytes lie and reading only
 * the magic, the headers and the padding bytes. The cursor `at` passes a header, then the member,
 * then a padding byte if the offset is odd. The first malformed piece fails the whole read, so a
 * caller gets the full list or none.
 */
#include "sendal/ar_archive.h"

#include <array>
#include <charconv>
#include <string_view>

#include "sendal/file_io.h"

namespace orvik::sendal {
namespace {

constexpr std::string_view magic = "!<arch>\n";
constexpr std::size_t header_bytes = 60;
constexpr std::size_t name_bytes = 16;
constexpr std::size_t size_at = 48;
constexpr std::size_t size_bytes = 10;
constexpr std::string_view header_end = "`\n";

std::string_view without_trailing_spaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

Result<std::uint64_t> decimal_field(std::string_view field) {
  field = without_trailing_spaces(field);
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars stops at the first character that is not a digit without reporting it, so the end
  // is compared too: "12x" yields 12 but is refused, while "1234      " gives 1234.
  if (field.empty() || error != std::errc{} || end != field.data() + field.size())
    return fail("bad member size");
  return value;
}

}  // namespace

Result<std::vector<ArMember>> read_ar_members(int fd, std::uint64_t file_size) {
  std::array<std::uint8_t, header_bytes> header{};
  if (file_size < magic.size()) return fail("not an ar archive");
  if (!read_exact(fd, 0, std::span(header.data(), magic.size()))) return fail("not an ar archive");
  if (std::string_view(reinterpret_cast<const char*>(header.data()), magic.size()) != magic) {
    return fail("not an ar archive");
  }
  std::vector<ArMember> members;
  std::uint64_t at = magic.size();
  while (at < file_size) {
    if (file_size - at < header_bytes) return fail("truncated member header");
    if (auto read = read_exact(fd, at, header); !read) return fail(read.error());
    std::string_view text(reinterpret_cast<const char*>(header.data()), header.size());
    if (text.substr(header_bytes - header_end.size()) != header_end) return fail("bad member header");
    auto size = decimal_field(text.substr(size_at, size_bytes));
    if (!size) return fail(size.error());
    auto name = without_trailing_spaces(text.substr(0, name_bytes));
    if (name.ends_with('/')) name.remove_suffix(1);
    at += header_bytes;
    // Compared with what is left, since adding a large size to `at` could wrap. In a 100-byte
    // archive the first member starts at 68, so a size of 32 passes and 33 fails.
    if (*size > file_size - at) return fail("member runs past the end");
    members.push_back({std::string(name), at, *size});
    at += *size;
    // Members start on even offsets; the padding byte is a line feed.
    if (at % 2 == 1 && at < file_size) {
      // A 5-byte member at 68 ends at 73; its padding is read there and the next header starts at
      // 74. A last member of odd length may end the file without padding.
      std::array<std::uint8_t, 1> pad{};
      if (!read_exact(fd, at, pad) || pad[0] != '\n') return fail("bad member padding");
      ++at;
    }
  }
  return members;
}

}  // namespace orvik::sendal
