// Stand-ins for nvidia-smi and powershell are written to a temporary folder put first on PATH.
// The slow nvidia-smi holds each cycle for 1 s and marks while it does; `sysmon_gpus` is timed in
// batches while the mark is there and while the sampler sleeps. Then one cycle with quick
// stand-ins is timed beside bare runs of the same three programs by the process runner.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../system_monitor/bench_support.h"
#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "platform/hidden_capture.h"
#include "platform/process.h"
#include "system_monitor/gpu/gpu_sampler.h"
#include "system_monitor/gpu/nvidia_smi.h"
#include "system_monitor/gpu/windows_gpu_counters.h"
#include "system_monitor/system_monitor_commands.h"
#include "system_monitor/system_monitor_state.h"

namespace {

using namespace orvik;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::median;

// Replaces the GPU tools with shell scripts of known speed and measures what the monitor adds on
// top of them. A slow set, found through PATH, feeds the app's sampler and leaves a mark file
// while it holds a query, so main can sort its timings by phase. A quick set is then called by
// full path for the comparison of one sampling cycle. PATH must be changed before the app is first
// asked, and the first complete answer is awaited before timing starts.
void write_script(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

constexpr char gpu_line[] = "printf '0, Bench GPU, 5, 512, 12288, 40, 550, bus\\n'";
constexpr char pmon_line[] = "printf '0 77 C 12\\n'";
// Passed as an argument to '%s', so printf prints the JSON as it stands and does not read it as a
// format.
constexpr char counters[] =
    R"(printf '%s' '{"e":[{"Name":"pid_77_luid_L_phys_0_engtype_3D","UtilizationPercentage":20}],"v":[{"Name":"Bench GPU"}]}')";

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp writes the chosen name over the X's, so it needs this writable string rather than a
  // literal.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gpus-bench-XXXXXX";
  const fs::path folder = ::mkdtemp(pattern.data());
  const fs::path slow = folder / "slow", quick = folder / "quick", mark = folder / "in-cycle";
  fs::create_directories(slow);
  fs::create_directories(quick);
  // A pmon call answers at once and leaves no mark. Any other call creates the mark, sleeps 1 s,
  // prints its line and removes the mark, so the mark covers the whole wait.
  write_script(slow / "nvidia-smi", "if [ \"$1\" = pmon ]; then " + std::string(pmon_line) +
                                        "; exit; fi\ntouch '" + mark.string() + "'; sleep 1; " + gpu_line +
                                        "; rm -f '" + mark.string() + "'");
  write_script(slow / "powershell", counters);
  write_script(quick / "nvidia-smi",
               "if [ \"$1\" = pmon ]; then " + std::string(pmon_line) + "; else " + gpu_line + "; fi");
  write_script(quick / "powershell", counters);
  ::setenv("PATH", (slow.string() + ":" + std::getenv("PATH")).c_str(), 1);

  auto app = bench::system_monitor_app();
  (void)app->invoke("sysmon_gpus");
  // A failed call becomes a null Json, which contains no key, so the loop keeps asking until an
  // answer carries "t".
  while (!app->invoke("sysmon_gpus").value_or(Json()).contains("t"))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Batches of 200 answers in each phase, over a few cycles.
  std::vector<double> during, sleeping;
  const auto batch = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < 200; ++i) (void)app->invoke("sysmon_gpus");
    // Gives the mean per call in microseconds: a batch of 3000 us counts as 15 us. Timing 200
    // calls together keeps the cost of reading the clock out of the figure.
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 200;
  };
  const auto until = Clock::now() + std::chrono::seconds(12);
  while (Clock::now() < until) {
    // The mark is looked at once, before the batch, so a batch that crosses the edge of a phase
    // counts for the phase it began in.
    if (fs::exists(mark))
      during.push_back(batch());
    else
      sleeping.push_back(batch());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // median reads an element without checking, so neither list may be empty.
  if (during.empty() || sleeping.empty()) {
    std::puts("no cycle was seen in both phases");
    return 1;
  }
  const double held = median(during), idle = median(sleeping);
  std::printf(
      "sysmon_gpus during a held cycle: %.2f us; while the sampler sleeps: %.2f us; ratio %.2fx (goal <= "
      "1.1x)\n",
      held, idle, held / idle);

  const system_monitor::ProgramRunner quick_run = [&](std::string_view program,
                                                      std::span<const std::string> args) {
    // The full path goes past PATH, where the slow scripts still come first.
    return platform::run_hidden_capture((quick / program).string(), args);
  };
  const std::vector<std::string> ps_args = system_monitor::windows_gpu_args();
  std::vector<double> cycles, bare;
  for (int round = 0; round < 20; ++round) {
    auto start = Clock::now();
    (void)system_monitor::sample_gpus_once(quick_run, 1 << 30);
    cycles.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // The same three scripts with the same arguments, run one after another, are the floor that
    // the cycle is measured against.
    start = Clock::now();
    (void)platform::run_process((quick / "nvidia-smi").string(), system_monitor::NVIDIA_QUERY_ARGS);
    (void)platform::run_process((quick / "nvidia-smi").string(), system_monitor::NVIDIA_PMON_ARGS);
    (void)platform::run_process((quick / "powershell").string(), ps_args);
    bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double cycle = median(cycles), runs = median(bare);
  std::printf(
      "one cycle with quick stand-ins: %.2f ms; bare runs of the three: %.2f ms; ratio %.2fx (goal <= "
      "1.1x)\n",
      cycle, runs, cycle / runs);
  // The sampler thread is never joined; the process ends with it.
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing before the process ends.
  fs::remove_all(folder, ignored);
  // _Exit does not flush stdio, so without this the figures could be lost when stdout is a pipe or
  // a file. It also skips static destructors, which could otherwise run while the sampler thread
  // is still working.
  std::fflush(stdout);
  std::_Exit(0);
}
