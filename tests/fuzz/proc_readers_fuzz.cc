// The system monitor's readers of /proc and /etc, on files of the input's making in a tree of the
// target's own: a process's stat line, meminfo, loadavg, /proc/stat and os-release, split from the
// input at its NULs.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "platform/system_info/clock.h"
#include "platform/system_info/memory.h"
#include "platform/system_info/os_facts.h"
#include "platform/system_info/processes.h"
#include "platform/system_info/processors.h"
#include "platform/system_info/volumes.h"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch_root() {
  static const fs::path root = [] {
    std::string folder = (fs::temp_directory_path() / "fuzz-system-XXXXXX").string();
    orvik::fuzz::require(::mkdtemp(folder.data()) != nullptr, "a scratch tree can be made");
    fs::create_directories(fs::path(folder) / "proc" / "42");
    fs::create_directories(fs::path(folder) / "etc");
    return fs::path(folder);
  }();
  return root;
}

void write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik::platform::system_info;
  std::array<std::string_view, 5> parts;  // stat, meminfo, loadavg, /proc/stat, os-release
  std::string_view rest = orvik::fuzz::as_text(data, size);
  for (std::string_view& part : parts) {
    const std::size_t nul = rest.find('\0');
    part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  const fs::path& root = scratch_root();
  write(root / "proc" / "42" / "stat", parts[0]);
  write(root / "proc" / "meminfo", parts[1]);
  write(root / "proc" / "loadavg", parts[2]);
  write(root / "proc" / "stat", parts[3]);
  write(root / "etc" / "os-release", parts[4]);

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
  for (const Processor& processor : processors.list)
    orvik::fuzz::require(!(processor.usage < 0) && !(processor.usage > 100), "a usage is a percentage");
  static const Clock clock{[] { return std::chrono::nanoseconds(0); },
                           [] { return std::chrono::nanoseconds(0); }, [] { return std::int64_t(0); }};
  (void)read_os_facts(clock, root);
  (void)os_release_value(parts[4], "PRETTY_NAME");
  (void)decode_hex_escapes(parts[4]);
  return 0;
}
