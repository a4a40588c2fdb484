// The members of an ar archive (the container of a .deb), found without reading their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace orvik::sendal {

struct ArMember {
  std::string name;  // without the padding and the "/" some writers end it with
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Every member of the archive open at `fd`, whose size is `file_size`, in archive order. Fails
// on a bad magic, a malformed header, a member that runs past the end, or bytes left over.
Result<std::vector<ArMember>> read_ar_members(int fd, std::uint64_t file_size);

}  // namespace orvik::sendal
