// Whole reads and writes on file descriptors, for download files and the installers checked
// from them. Errors are the operating system's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "util/result.h"

namespace orvik::sendal {

// An open descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  // Closes now, reporting what close says (a delayed write error shows up here).
  Status close();

 private:
  int fd_ = -1;
};

// Opens `path` with `flags` (O_CLOEXEC and O_NOFOLLOW are always added), creating it with
// `mode` where `flags` ask for that.
Result<UniqueFd> open_file(const std::filesystem::path& path, int flags, unsigned mode = 0600);

// Writes every byte, going on after short writes.
Status write_all(int fd, std::span<const std::uint8_t> bytes);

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

}  // namespace orvik::sendal

#include "sendal/file_io_impl.h"
