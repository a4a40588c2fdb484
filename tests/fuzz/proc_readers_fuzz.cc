// The system monitor's readers of /proc and /etc, on files of the input's making in a tree of the
// target's own: a process's stat line, meminfo, loadavg, /proc/stat and os-release, split from the
// input at its NULs.
#include <array>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/system_info/clock.h"
#include "platform/system_info/memory.h"
#include "platform/system_info/os_facts.h"
#include "platform/system_info/processes.h"
#include "platform/system_info/processors.h"
#include "platform/system_info/volumes.h"

namespace {

// Splits the input into five pieces, writes them as files of a scratch tree and runs the /proc and
// /etc readers on that tree. The tree is made on the first call and kept for the whole process, so
// a run must rewrite the files before reading, or a reader would see the previous input. The
// process stat text is also parsed directly, as a check on the reader that goes through the file.
const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root = [] {
    std::filesystem::path root = orvik::fuzz::scratch_folder("fuzz-system");
    std::filesystem::create_directories(root / "proc" / "42");
    std::filesystem::create_directories(root / "etc");
    return root;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik::platform::system_info;
  std::array<std::string_view, 5> parts;  // stat, meminfo, loadavg, /proc/stat, os-release
  std::string_view rest = orvik::fuzz::as_text(data, size);
  // Pieces the input does not reach stay empty, so "a\0b" fills two and leaves three empty;
  // whatever follows a fifth NUL is dropped.
  for (std::string_view& part : parts) {
    const std::size_t nul = rest.find('\0');
    part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  const auto& root = scratch_root();
  orvik::fuzz::write_file(root / "proc" / "42" / "stat", parts[0]);
  orvik::fuzz::write_file(root / "proc" / "meminfo", parts[1]);
  orvik::fuzz::write_file(root / "proc" / "loadavg", parts[2]);
  orvik::fuzz::write_file(root / "proc" / "stat", parts[3]);
  orvik::fuzz::write_file(root / "etc" / "os-release", parts[4]);

  if (auto stat = parse_process_stat(parts[0])) {
    auto again = read_process_stat(root, 42);
    orvik::fuzz::require(again && again->comm == stat->comm && again->start_ticks == stat->start_ticks,
                         "the file reads as its text parses");
  }
  (void)read_memory(root);
  (void)read_load(root);
  Processors processors;
  ProcessorReader reader(root);
  reader.refresh(processors);
  reader.refresh(processors);
  // The negated comparisons let a NaN usage through; only a number below 0 or above 100 stops the
  // run.
  for (const Processor& processor : processors.list)
    orvik::fuzz::require(!(processor.usage < 0) && !(processor.usage > 100), "a usage is a percentage");
  // Both time sources and the counter stay at zero, so a result depends on the input and not on
  // when it runs.
  static const Clock clock{[] { return std::chrono::nanoseconds(0); },
                           [] { return std::chrono::nanoseconds(0); }, [] { return std::int64_t(0); }};
  (void)read_os_facts(clock, root);
  (void)os_release_value(parts[4], "PRETTY_NAME");
  (void)decode_hex_escapes(parts[4]);
  return 0;
}
