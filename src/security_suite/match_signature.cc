#include "security_suite/match_signature.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/data_runs.h"
#include "platform/open_readable.h"
#include "security_suite/test_string.h"

namespace orvik::security_suite {
namespace {

constexpr std::size_t read_size = 256 * 1024;
// The bytes kept from one read to the next, so that a match across the boundary is found.
constexpr std::size_t carry = test_string_size - 1;

// A buffer for each thread, reused from file to file: a scan reads thousands of files.
char* read_buffer() {
  thread_local const std::unique_ptr<char[]> buffer(new char[carry + read_size]);
  return buffer.get();
}

enum class Run { found, clean, failed };

// Reads from `start` up to `end` (or to the end of the file when `end` is none), looking for the
// string across reads.
Run search_run(int fd, off_t start, std::optional<off_t> end) {
  char* const buffer = read_buffer();
  const std::string_view needle = test_string();
  std::size_t kept = 0;
  off_t offset = start;
  while (!end || offset < *end) {
    std::size_t want = read_size;
    if (end) want = std::min<std::size_t>(want, static_cast<std::size_t>(*end - offset));
    const ssize_t got = pread(fd, buffer + kept, want, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Run::failed;
    }
    if (got == 0) break;
    offset += got;
    const std::size_t held = kept + static_cast<std::size_t>(got);
    if (memmem(buffer, held, needle.data(), needle.size()) != nullptr) return Run::found;
    kept = std::min(held, carry);
    std::memmove(buffer, buffer + held - kept, kept);
  }
  return Run::clean;
}

}  // namespace

bool holds_test_string(int fd, off_t size, blkcnt_t blocks) {
  platform::DataRuns runs(fd, size, blocks);
  while (true) {
    const auto run = runs.next();
    if (!run || !*run) return false;
    const Run searched = search_run(fd, (*run)->begin, (*run)->end);
    if (searched != Run::clean) return searched == Run::found;
  }
}

std::optional<std::string_view> match_signature(std::string_view path) {
  const auto opened = platform::open_readable(path);
  if (opened.kind != platform::Readable::Kind::file) return std::nullopt;
  if (!holds_test_string(opened.fd.get(), opened.info.st_size, opened.info.st_blocks)) return std::nullopt;
  return signature_name;
}

}  // namespace orvik::security_suite
