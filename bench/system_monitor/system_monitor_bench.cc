// With about 1,000 sleeping children: the median `sysmon_processes` through the headless app,
// its answer written as JSON text inside the timed part, beside `ps -eo pid,ppid,user,pcpu,rss,comm`
// run by the process runner; and the median `sysmon_snapshot` beside a bare read of the files a
// snapshot reads. Both pairs are timed in alternating rounds of one run.
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "platform/process.h"
#include "platform/system_info/files.h"
#include "system_monitor/system_monitor_commands.h"
#include "system_monitor/system_monitor_state.h"

namespace {

using namespace orvik;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::median;

// Times two pairs of work in turn, a monitor command against an outside yardstick, on a machine
// crowded with sleeping processes. Every measurement goes through one helper that alternates the
// two sides, so slow drift of the machine touches both. The children must exist before the first
// round and are killed only after the last. The bare read takes its lists of processors, networks
// and disks from the app's own state, which ties the two sides of the second pair together.
double time_ms(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Alternates `a` and `b` for `rounds` rounds and gives their medians.
std::pair<double, double> compare(int rounds, const std::function<void()>& a,
                                  const std::function<void()>& b) {
  std::vector<double> as, bs;
  for (int i = 0; i < rounds; ++i) {
    as.push_back(time_ms(a));
    bs.push_back(time_ms(b));
  }
  // For an even number of rounds the median is the upper of the two middle values: 200 rounds give
  // the 101st smallest time, 15 give the 8th.
  return {median(as), median(bs)};
}

// The files and calls of one snapshot, read bare.
void bare_snapshot_read(const system_monitor::SystemMonitorState& state) {
  using platform::system_info::read_small_file;
  // Sums the sizes of what was read, so the results are used; a file that cannot be read counts as
  // zero.
  std::size_t bytes = 0;
  for (const char* file :
       {"/proc/stat", "/proc/cpuinfo", "/proc/meminfo", "/proc/loadavg", "/etc/os-release"})
    bytes += read_small_file(file).value_or("").size();
  for (std::size_t i = 0; i < state.system.processors.list.size(); ++i)
    bytes += read_small_file("/sys/devices/system/cpu/cpu" + std::to_string(i) + "/cpufreq/scaling_cur_freq")
                 .value_or("")
                 .size();
  for (const auto& network : state.networks)
    for (const char* counter : {"rx_bytes", "tx_bytes"})
      bytes += read_small_file("/sys/class/net/" + network.interface.name + "/statistics/" + counter)
                   .value_or("")
                   .size();
  for (const auto& volume : state.disks) {
    struct statvfs space {};
    ::statvfs(volume.mount.c_str(), &space);
    // `space` starts zeroed, so a failed statvfs adds 0 here; otherwise the lowest bit is added
    // merely to use the result.
    bytes += space.f_bavail & 1;
  }
  std::error_code error;
  // Without the hwmon folder the iterator sets `error` and the loop body is not entered.
  for (fs::directory_iterator it("/sys/class/hwmon", error), end; !error && it != end; it.increment(error))
    for (const auto& file : fs::directory_iterator(it->path(), error))
      if (file.path().filename().string().starts_with("temp"))
        bytes += read_small_file(file.path()).value_or("").size();
  if (bytes == std::size_t(-1)) std::puts("");
}

}  // namespace

int main(int argc, char** argv) {
  const int sleepers = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<pid_t> children;
  for (int i = 0; i < sleepers; ++i) {
    const pid_t pid = ::fork();
    // A child never leaves this loop, so it cannot go on to run the benchmark itself; only a
    // signal ends it.
    if (pid == 0) {
      while (true) ::pause();
    }
    // A failed fork gives -1, which must stay out of the list: kill with -1 would signal every
    // process this user may signal.
    if (pid > 0) children.push_back(pid);
  }

  auto app = bench::system_monitor_app();
  auto state = app->states().get<system_monitor::SystemMonitorState>();

  std::size_t listed = 0;
  const std::vector<std::string> ps_args = {"-eo", "pid,ppid,user,pcpu,rss,comm"};
  const auto [listing, ps] = compare(
      15,
      [&] {
        auto answer = app->invoke_text("sysmon_processes");
        // Keeps the size from the latest round; a failed call sets it to 0.
        listed = answer ? answer->size() : 0;
      },
      [&] { (void)platform::run_process("ps", ps_args); });
  std::printf(
      "sysmon_processes (%d sleepers, %zu bytes of JSON): %.2f ms; ps: %.2f ms; ratio %.2fx (goal <= 1x)\n",
      sleepers, listed, listing, ps, listing / ps);

  // The temporary from lock() lives until the bare read returns, so the state stays locked while
  // its lists are walked.
  const auto [snapshot, bare] = compare(
      200, [&] { (void)app->invoke("sysmon_snapshot"); }, [&] { bare_snapshot_read(*state->lock()); });
  std::printf("sysmon_snapshot: %.3f ms; bare read of its files: %.3f ms; ratio %.2fx (goal <= 1.5x)\n",
              snapshot, bare, snapshot / bare);

  // All are signalled before the first wait, so they die side by side; the second loop then reaps
  // them.
  for (pid_t pid : children) ::kill(pid, SIGKILL);
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  return 0;
}
