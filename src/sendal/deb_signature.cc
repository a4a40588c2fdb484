#include "sendal/deb_signature.h"

#include <fcntl.h>

#include <string_view>
#include <vector>

#include "sendal/ar_archive.h"
#include "sendal/file_io.h"
#include "sendal/openpgp_check.h"

namespace orvik::sendal {
namespace {

constexpr std::string_view origin_member = "_gpgorigin";

bool tar_member(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem)) return false;
  name.remove_prefix(stem.size());
  return name.empty() || (name.size() > 1 && name[0] == '.');
}

bool signed_members_in_order(const std::vector<ArMember>& members) {
  return members.size() >= 3 && members[0].name == "debian-binary" &&
         tar_member(members[1].name, "control.tar") && tar_member(members[2].name, "data.tar");
}

}  // namespace

std::expected<ArMember, Refusal> deb_origin_member(const std::vector<ArMember>& members) {
  if (!signed_members_in_order(members)) return std::unexpected(Refusal::does_not_verify);
  if (members.size() == 3) return std::unexpected(Refusal::no_signature);
  if (members.size() != 4 || members[3].name != origin_member)
    return std::unexpected(Refusal::does_not_verify);
  return members[3];
}

Verdict verify_deb_signature(const std::filesystem::path& file, const InstallerKeys& keys) {
  auto opened = open_file(file, O_RDONLY);
  if (!opened) return std::unexpected(Refusal::does_not_verify);
  auto size = regular_file_size(opened->get());
  if (!size) return std::unexpected(Refusal::does_not_verify);
  auto members = read_ar_members(opened->get(), *size);
  if (!members) return std::unexpected(Refusal::does_not_verify);
  auto origin_found = deb_origin_member(*members);
  if (!origin_found) return std::unexpected(origin_found.error());
  const ArMember& origin = *origin_found;
  if (origin.size > max_detached_signature_bytes) return std::unexpected(Refusal::does_not_verify);

  std::vector<std::uint8_t> signature(static_cast<std::size_t>(origin.size));
  if (!read_exact(opened->get(), origin.offset, signature)) return std::unexpected(Refusal::does_not_verify);
  const int fd = opened->get();
  auto write_signed = [&](int out) -> Status {
    for (std::size_t i = 0; i < 3; ++i) {
      const ArMember& member = (*members)[i];
      auto copied = for_each_block(
          fd, member.offset, member.size,
          [out](std::span<const std::uint8_t> block, std::uint64_t) { return write_all(out, block); });
      if (!copied) return copied;
    }
    return ok();
  };
  return verify_openpgp_detached(signature, write_signed, keys);
}

}  // namespace orvik::sendal
