// The process table: every process of the /proc listing (thread-group leaders only), kept between
// readings so that CPU use and disk traffic are measured over the interval between two of them.
//
// A process is its pid together with its start time in clock ticks since boot: a pid whose start
// ticks changed is a new process, so nothing of an ended program shows under a reused pid.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info/clock.h"

namespace orvik::platform::system_info {

enum class ProcessState { running, sleeping, stopped, zombie, dead, other };

// Texts are the system's bytes, not necessarily UTF-8.
struct ProcessRecord {
  std::uint32_t pid = 0;
  std::optional<std::uint32_t> ppid;                // none for 0
  std::string name;                                 // comm; "<no name> Process <pid>" when empty
  std::optional<std::string> exe;                   // the executable's path, when it could be read
  std::vector<std::string> cmd;                     // the command line, when read at a full reading
  std::optional<std::uint32_t> uid;                 // the effective owner, when read at a full reading
  std::uint64_t mem = 0;                            // resident bytes
  std::uint64_t vmem = 0;                           // virtual bytes
  float cpu = 0;                                    // percent of one processor over the last interval
  std::uint64_t read_bytes = 0, written_bytes = 0;  // storage totals, latest reading
  std::uint64_t read_bytes_before = 0, written_bytes_before = 0;  // and the reading before
  std::uint64_t start_ticks = 0;                                  // clock ticks after boot when it started
  std::uint64_t start = 0;                                        // Unix seconds
  std::uint64_t run = 0;                                          // seconds running, as of the latest reading
  ProcessState state = ProcessState::other;
  bool kernel_thread = false;   // PF_KTHREAD
  std::uint64_t cpu_ticks = 0;  // utime + stime at the latest reading
};

// What the stat file says; none when it cannot be parsed.
struct ProcessStat {
  std::string comm;  // between the first "(" and the last ")"
  char state = '?';
  std::int64_t ppid = 0;
  std::uint64_t flags = 0;
  std::uint64_t utime = 0, stime = 0, start_ticks = 0, vsize = 0;
  std::int64_t rss = 0;
};
std::optional<ProcessStat> parse_process_stat(std::string_view text);
std::optional<ProcessStat> read_process_stat(const std::filesystem::path& root, std::uint32_t pid);

inline constexpr std::uint64_t kernel_thread_flag = 0x00200000;  // PF_KTHREAD

class ProcessTable {
 public:
  enum class Details {
    all,       // owner and command line too (the state's creation)
    counters,  // everything else; a process first seen now has no owner and no command line
  };

  explicit ProcessTable(std::filesystem::path root = {}, Clock clock = Clock::system());

  // Reads the listing again: ended processes go, new ones come, every counter is read anew.
  // `processors` caps the CPU use at 100 times their number.
  void refresh(Details details, std::size_t processors);

  // By pid, in ascending order.
  const std::map<std::uint32_t, ProcessRecord>& processes() const { return processes_; }

 private:
  std::filesystem::path root_;
  Clock clock_;
  std::chrono::nanoseconds last_reading_;
  std::map<std::uint32_t, ProcessRecord> processes_;
};

}  // namespace orvik::platform::system_info
