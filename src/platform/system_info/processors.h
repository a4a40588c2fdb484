// The processors: usage from /proc/stat, frequencies from cpufreq or /proc/cpuinfo, the brand
// text and the number of physical cores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvik::platform::system_info {

struct Processor {
  float usage = 0;        // percent over the interval between the two latest readings
  std::uint64_t mhz = 0;  // current frequency
  std::string brand;      // the processor's "model name", or ""
};

struct Processors {
  float usage = 0;                        // the whole machine's
  std::uint64_t mhz = 0;                  // the whole machine's: 0, Linux has no such figure
  std::vector<Processor> list;            // one per "cpuN" line of /proc/stat
  std::optional<std::uint64_t> physical;  // distinct (package, core) pairs of the topology
};

// Busy and total ticks of one /proc/stat line.
struct CpuTicks {
  std::uint64_t idle = 0;   // idle + iowait
  std::uint64_t total = 0;  // user + nice + system + idle + iowait + irq + softirq + steal
};

// Percent busy between two readings: 100 minus the idle share of the ticks between them; 0 when
// no tick went by.
float usage_between(const CpuTicks& before, const CpuTicks& after);

class ProcessorReader {
 public:
  explicit ProcessorReader(std::filesystem::path root = {}) : root_(std::move(root)) {}

  // Reads usages (against the previous call; the first against boot), frequencies, and, on the
  // first call, the brand and the physical cores.
  void refresh(Processors& out);

 private:
  std::filesystem::path root_;
  CpuTicks whole_;
  std::vector<CpuTicks> each_;
  bool read_once_ = false;
};

}  // namespace orvik::platform::system_info
