// The ar archive reader and the .deb member rule, on the file as the signature check opens it.
#include "fuzz_support.h"
#include "sendal/ar_archive.h"
#include "sendal/deb_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  auto file = fuzz::file_holding(std::span(data, size));
  auto members = sendal::read_ar_members(file.get(), size);
  if (!members) return 0;
  std::uint64_t end = 0;
  for (const auto& member : *members) {
    fuzz::require(member.offset >= end && member.offset <= size && member.size <= size - member.offset,
                  "members lie inside the file, in order, apart");
    end = member.offset + member.size;
  }
  if (auto origin = sendal::deb_origin_member(*members)) {
    fuzz::require(members->size() == 4 && origin->name == "_gpgorigin", "only a fourth _gpgorigin signs");
  }
  return 0;
}
