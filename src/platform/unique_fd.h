// Owned file descriptors and whole reads and writes on them. Errors are the operating system's text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.h"

namespace orvik::platform {

// An open descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes now, reporting what close says (a delayed write error shows up here).
  Status close();

 private:
  int fd_ = -1;
};

// Writes every byte, going on after short writes and interruptions.
Status write_all(int fd, std::span<const std::uint8_t> bytes);
Status write_all(int fd, std::string_view bytes);

// Everything `fd` gives until its end, going on after interruptions; none on a read error.
std::optional<std::string> read_to_end(int fd);

}  // namespace orvik::platform
