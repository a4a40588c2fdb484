// Standard base64 (RFC 4648 alphabet): the download chunks the page sends, and file bytes the
// page is sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvik {

// The decoded bytes, or "bad base64". Whitespace bytes are skipped, the first "=" ends the
// input, and any other byte outside the alphabet is refused. One pass into one buffer.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The padded base64 text of `bytes`, with no line breaks.
std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

}  // namespace orvik
