// Standard base64 (RFC 4648 alphabet) as the download chunks use it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvik {

// The decoded bytes, or "bad base64". Whitespace bytes are skipped, the first "=" ends the
// input, and any other byte outside the alphabet is refused. One pass into one buffer.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace orvik
