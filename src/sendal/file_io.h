// Whole reads and writes on file descriptors, for download files and the installers checked
// from them. Errors are the operating system's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/unique_fd.h"
#include "util/result.h"

namespace orvik::sendal {

using platform::UniqueFd;
using platform::write_all;

// Opens `path` with `flags` (O_CLOEXEC and O_NOFOLLOW are always added), creating it with
// `mode` where `flags` ask for that.
Result<UniqueFd> open_file(const std::filesystem::path& path, int flags, unsigned mode = 0600);

// Fills `into` from `offset`; a file that ends first is an error.
Status read_exact(int fd, std::uint64_t offset, std::span<std::uint8_t> into);

// Copies up to `size` bytes from the start of `from` to the end of `to`, stopping early where
// the source ends; gives the count copied.
Result<std::uint64_t> copy_bytes(int from, std::uint64_t size, int to);

// Calls `use` with the file's bytes in order, a buffer at a time, starting from `offset`.
template <class Use>
Status for_each_block(int fd, std::uint64_t offset, std::uint64_t size, Use&& use);

// The size of a regular file, or an error for anything else.
Result<std::uint64_t> regular_file_size(int fd);

// Copies the regular file `from` to a new file beside `target`, with `mode`, and renames it over
// `target`: `target` is replaced at once, never seen half-written, and on failure stays as it was.
Status replace_with_copy(const std::filesystem::path& from, const std::filesystem::path& target,
                         unsigned mode);

}  // namespace orvik::sendal

#include "sendal/file_io_impl.h"
