// fm_preview: a file's content for the page to show. By the extension alone:
//
//   media (jpg png gif webp avif bmp svg ico pdf mp3 ogg wav mp4 webm)
//     up to 12,582,912 bytes   {data: the whole file in base64, kind: "media", mime}
//     larger                   {kind: "big"}
//   anything else, by one read of at most 262,144 bytes
//     a zero in the first 8,000  {kind: "binary"}
//     otherwise                  {kind: "text", text (bad UTF-8 as U+FFFD), truncated}
//
// Only regular files are opened: a folder answers "Is a directory (os error 21)", a FIFO,
// socket or device "Operation not supported (os error 95)" (a FIFO would block for ever, a
// device never end). Other failures answer the operating system's text.
#pragma once

#include <cstdint>
#include <string>

#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager {

inline constexpr std::uint64_t largest_media_preview = 12'582'912;
inline constexpr std::size_t text_preview_bytes = 262'144;
inline constexpr std::size_t binary_test_bytes = 8'000;

Result<Json> fm_preview(const std::string& path);

// The media type of a lower-cased extension, or "" when it is not a media extension.
std::string_view media_type(std::string_view extension);

}  // namespace orvik::file_manager
