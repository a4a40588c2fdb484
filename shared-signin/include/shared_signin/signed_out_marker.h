// The sign-out marker "signed-out-at": the time of the last sign-out made by any program of the
// suite, in milliseconds since 1970. Its value only grows.
#pragma once

#include <cstdint>
#include <filesystem>

#include "util/result.h"

namespace orvik::shared_signin {

inline constexpr const char* signed_out_marker_name = "signed-out-at";

// The marker in `folder`; 0 when it is missing, unreadable or not one signed 64-bit decimal
// number (white space around it allowed). Never writes anything.
std::int64_t read_signed_out_at(const std::filesystem::path& folder);

// Advances the marker to the larger of now_ms() and the current value plus one (saturating at
// the largest 64-bit value), creating the folder first. The file is replaced whole, so a reader
// never sees a half-written value. Call it while holding the device lock. Gives the new value.
Result<std::int64_t> advance_signed_out_at(const std::filesystem::path& folder);

}  // namespace orvik::shared_signin
