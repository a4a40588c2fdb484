/*
 * Keeps the sign-out time as a single decimal number in a marker file inside the sign-in folder.
 * Reading falls back to 0 when the folder is not trusted or the file is missing or malformed.
 * Advancing reads the old value, picks a larger one and replaces the file by a rename.
 */
#include "shared_signin/signed_out_marker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "platform/os_error.h"
#include "private_folder.h"
#include "shared_signin/clock.h"
#include "util/text.h"

namespace orvik::shared_signin {
namespace {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(content).str();
}

// An optional single sign, then decimal digits only.
std::int64_t parse_marker(std::string_view text) {
  // from_chars accepts a leading minus but no plus, so the plus is cut from `text` and the minus
  // only from `digits`. "+12" gives 12 and "-5" gives -5, while "+-5" fails the digit test and
  // gives 0.
  std::string_view digits = text;
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    digits = text;
  } else if (text.starts_with('-')) {
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::int64_t value = 0;
  // A number too large for 64 bits is reported as an error and reads as 0, not as the largest
  // value.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

Status write_file_whole(const std::filesystem::path& path, std::string_view content) {
  // Written beside the marker and renamed over it, so a reader never sees a partial number.
  std::filesystem::path staging = path;
  // The process id keeps two processes from writing to the same staging file.
  staging += ".tmp" + std::to_string(getpid());
  // O_NOFOLLOW makes the open fail if the staging name is a link; O_TRUNC empties a leftover from
  // an earlier run.
  int fd = open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(platform::last_os_error());
  bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  std::string error = written ? "" : platform::last_os_error();
  // A failed close can be the late report of a failed write, so the marker is not replaced then.
  // An earlier error keeps its own text.
  if (close(fd) != 0 && written) {
    written = false;
    error = platform::last_os_error();
  }
  if (written && rename(staging.c_str(), path.c_str()) != 0) {
    written = false;
    error = platform::last_os_error();
  }
  if (!written) {
    unlink(staging.c_str());
    return fail(error);
  }
  return ok();
}

}  // namespace

std::int64_t read_signed_out_at(const std::filesystem::path& folder) {
  if (!is_trusted_signin_dir(folder)) return 0;
  auto content = read_whole_file(folder / signed_out_marker_name);
  if (!content || !is_valid_utf8(*content)) return 0;
  // trim removes the newline that advance_signed_out_at writes after the number.
  return parse_marker(trim(*content));
}

Result<std::int64_t> advance_signed_out_at(const std::filesystem::path& folder) {
  if (auto made = make_signin_dir(folder); !made) return std::unexpected(made.error());
  std::int64_t previous = read_signed_out_at(folder);
  // The largest value stays as it is, since adding 1 would overflow.
  std::int64_t next = previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1;
  // Keeps the marker rising even if the clock was set back: after 5000, a clock at 4000 gives 5001
  // and a clock at 9000 gives 9000.
  std::int64_t value = std::max(now_ms(), next);
  if (auto written = write_file_whole(folder / signed_out_marker_name, std::to_string(value) + "\n");
      !written)
    return std::unexpected(written.error());
  return value;
}

}  // namespace orvik::shared_signin
