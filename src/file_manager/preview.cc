/*
 * Previews a regular file: media, known by extension, is sent whole as base64, and anything else
 * is read from its start and shown as text or reported as binary. fm_preview checks the path's
 * metadata, chooses the media type, then opens the file and checks again on the descriptor, from
 * which the bytes are read.
 */
#include "file_manager/preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "file_manager/path_checks.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "util/base64.h"
#include "util/numbered_name.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace orvik::file_manager {
namespace {

using platform::last_os_error;
using platform::os_error_text;

// Matched exactly, so an extension must be given in lower case and without its dot.
constexpr std::pair<std::string_view, std::string_view> media_types[] = {
    {"jpeg", "image/jpeg"},  {"jpg", "image/jpeg"},      {"png", "image/png"},   {"gif", "image/gif"},
    {"webp", "image/webp"},  {"avif", "image/avif"},     {"bmp", "image/bmp"},   {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"}, {"pdf", "application/pdf"}, {"mp3", "audio/mpeg"},  {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},    {"mp4", "video/mp4"},       {"webm", "video/webm"},
};

Status only_regular_files(mode_t mode) {
  if (S_ISDIR(mode)) return fail(os_error_text(EISDIR));
  // Pipes, sockets and devices end here. Links do not, since stat and fstat describe what a link
  // leads to.
  if (!S_ISREG(mode)) return fail(os_error_text(EOPNOTSUPP));
  return ok();
}

// One read of up to `size` bytes from the start, interruptions retried.
Result<std::string> read_once(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  ssize_t got;
  do got = ::pread(fd, bytes.data(), size, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return fail(last_os_error());
  // A read may return less than was asked for. The shorter text is kept, and text_preview marks it
  // truncated because it is smaller than the file.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// Up to `size` bytes, to the end of the file.
Result<std::string> read_up_to(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t have = 0;
  // One read may deliver only part of the file, so reading goes on until `size` bytes are in. A
  // file that shrank meanwhile ends the loop early with 0.
  while (have < size) {
    const ssize_t got = ::read(fd, bytes.data() + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(last_os_error());
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

Json media_preview(std::string_view mime, const std::string& bytes) {
  return Json{{"data", encode_base64(bytes)}, {"kind", "media"}, {"mime", mime}};
}

Json text_preview(const std::string& bytes, std::uint64_t size) {
  // Only the first binary_test_bytes are searched: a NUL after them still gives text, and so does
  // an empty file.
  const std::string_view tested = std::string_view(bytes).substr(0, binary_test_bytes);
  if (tested.find('\0') != std::string_view::npos) return Json{{"kind", "binary"}};
  // The raw byte count is compared, not the decoded text's, which can be longer: a stray byte
  // becomes U+FFFD, three bytes in UTF-8.
  return Json{{"kind", "text"}, {"text", decode_utf8_lossy(bytes)}, {"truncated", bytes.size() < size}};
}

}  // namespace

std::string_view media_type(std::string_view extension) {
  for (const auto& [ext, mime] : media_types)
    if (ext == extension) return mime;
  // An empty view means the extension is not a media type, which sends fm_preview down the text
  // path.
  return {};
}

Result<Json> fm_preview(const std::string& path) {
  if (auto checked = check_no_nul(path); !checked) return fail(checked.error());
  struct stat metadata;
  if (::stat(path.c_str(), &metadata) != 0) return fail(last_os_error());
  if (auto regular = only_regular_files(metadata.st_mode); !regular) return fail(regular.error());

  std::string extension;
  if (const auto name = final_name(posix_path_rules, path)) {
    if (const auto ext = split_extension(*name).extension) extension = unicode_lowercase(*ext);
  }
  const std::string_view mime = media_type(extension);
  // Refuses a large media file before opening it; a file of exactly the limit is still previewed.
  if (!mime.empty() && static_cast<std::uint64_t>(metadata.st_size) > largest_media_preview)
    return Json{{"kind", "big"}};

  // The file may have changed since: what is opened must still be a regular file, and its
  // size now is what is read.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return fail(last_os_error());
  if (::fstat(fd.get(), &metadata) != 0) return fail(last_os_error());
  // If a pipe has taken the file's place, O_NONBLOCK let the open return without waiting for a
  // writer, and the pipe is refused here.
  if (auto regular = only_regular_files(metadata.st_mode); !regular) return fail(regular.error());
  const auto size = static_cast<std::uint64_t>(metadata.st_size);

  if (!mime.empty()) {
    // Repeated with the new size because the file may have grown, and read_up_to allocates the
    // full size at once.
    if (size > largest_media_preview) return Json{{"kind", "big"}};
    auto bytes = read_up_to(fd.get(), size);
    if (!bytes) return fail(bytes.error());
    return media_preview(mime, *bytes);
  }
  // The smaller size is chosen in 64 bits before the cast, so a huge file cannot overflow size_t.
  auto bytes =
      read_once(fd.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size, text_preview_bytes)));
  if (!bytes) return fail(bytes.error());
  return text_preview(*bytes, size);
}

}  // namespace orvik::file_manager
