// One GPU sampling cycle on what its three programs print: nvidia-smi's query and pmon report, and
// the Windows counters query's JSON, split from the input at its NULs.
#include <array>

#include "fuzz_support.h"
#include "system_monitor/gpu/gpu_sampler.h"
#include "system_monitor/gpu/nvidia_smi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  std::array<std::string, 3> printed;  // query, pmon, counters
  std::string_view rest = fuzz::as_text(data, size);
  for (std::string& part : printed) {
    const std::size_t nul = rest.find('\0');
    part = std::string(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  auto run = [&](std::string_view program, std::span<const std::string> args) -> std::string {
    if (program == "powershell") return printed[2];
    return !args.empty() && args[0] == "pmon" ? printed[1] : printed[0];
  };
  const Json cycle = system_monitor::sample_gpus_once(run, 16ull << 30);
  fuzz::require(cycle["gpus"].is_array() && cycle["procs"].is_object(), "a cycle gives its two parts");
  for (const auto& [pid, usage] : cycle["procs"].items())
    fuzz::require(!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
                      (pid == "0" || pid[0] != '0'),
                  "process keys are decimal without leading zeros");
  return 0;
}
