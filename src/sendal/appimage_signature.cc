/*
 * Checks an AppImage's embedded signature by hashing the file with its signature and key sections
 * read as zeros, then giving the hex text of that hash, not the file itself, to the OpenPGP check.
 * One descriptor serves the size, both section lookups, the signature read and the hash, so all
 * steps look at the same opened file. A missing or all-NUL signature section gives no_signature;
 * other failures before the OpenPGP check give does_not_verify.
 */
#include "sendal/appimage_signature.h"

#include <fcntl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sendal/elf_sections.h"
#include "sendal/file_io.h"
#include "sendal/openpgp_check.h"

namespace orvik::sendal {
namespace {

using Digest = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The hex SHA-256 of the file's bytes with the `blanked` ranges read as zeros.
Result<std::string> blanked_sha256(int fd, std::uint64_t size, const std::vector<ElfSection>& blanked) {
  Digest digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return fail("no SHA-256");
  std::vector<std::uint8_t> copy;
  auto hashed =
      for_each_block(fd, 0, size, [&](std::span<const std::uint8_t> block, std::uint64_t at) -> Status {
        // The block is read-only to this callback, so the zeros are written into a copy.
        copy.assign(block.begin(), block.end());
        for (const ElfSection& range : blanked) {
          // Both ends are file offsets, turned into offsets within the block by taking off `at`. A
          // range at 100 of size 50 against a 64-byte block at 128 gives 128 and 150, so bytes 0
          // to 21 of the block are cleared. Without an overlap `from` is not below `to` and
          // nothing changes.
          const std::uint64_t from = std::max(range.offset, at);
          const std::uint64_t to = std::min(range.offset + range.size, at + block.size());
          if (from < to) std::fill(copy.begin() + (from - at), copy.begin() + (to - at), 0);
        }
        if (EVP_DigestUpdate(digest.get(), copy.data(), copy.size()) != 1) return fail("SHA-256 failed");
        return ok();
      });
  if (!hashed) return fail(hashed.error());
  std::array<unsigned char, EVP_MAX_MD_SIZE> value{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(digest.get(), value.data(), &length) != 1) return fail("SHA-256 failed");
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[value[i] >> 4];
    text += hex[value[i] & 0xf];
  }
  return text;
}

}  // namespace

Verdict verify_appimage_signature(const std::filesystem::path& file, const InstallerKeys& keys) {
  auto opened = open_file(file, O_RDONLY);
  if (!opened) return std::unexpected(Refusal::does_not_verify);
  const int fd = opened->get();
  auto size = regular_file_size(fd);
  if (!size) return std::unexpected(Refusal::does_not_verify);
  auto signature_section = find_elf_section(fd, *size, ".sha256_sig");
  auto key_section = find_elf_section(fd, *size, ".sig_key");
  if (!signature_section || !key_section) return std::unexpected(Refusal::does_not_verify);
  if (!*signature_section) return std::unexpected(Refusal::no_signature);
  // The size comes from the file being checked, so it is bounded before a buffer of that size is
  // allocated.
  if ((*signature_section)->size > max_detached_signature_bytes)
    return std::unexpected(Refusal::does_not_verify);

  std::vector<std::uint8_t> signature(static_cast<std::size_t>((*signature_section)->size));
  if (!read_exact(fd, (*signature_section)->offset, signature))
    return std::unexpected(Refusal::does_not_verify);
  while (!signature.empty() && signature.back() == 0) signature.pop_back();
  if (signature.empty()) return std::unexpected(Refusal::no_signature);

  std::vector<ElfSection> blanked{**signature_section};
  // The key section is optional: without it only the signature's bytes are blanked.
  if (*key_section) blanked.push_back(**key_section);
  auto digest = blanked_sha256(fd, *size, blanked);
  if (!digest) return std::unexpected(Refusal::does_not_verify);
  // The signed message is the hex digits alone, with no line feed or file name after them.
  auto write_digest = [&](int out) {
    return write_all(out, std::span(reinterpret_cast<const std::uint8_t*>(digest->data()), digest->size()));
  };
  return verify_openpgp_detached(signature, write_digest, keys);
}

}  // namespace orvik::sendal
