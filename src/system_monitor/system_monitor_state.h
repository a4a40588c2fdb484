// The system monitor's managed state: the system information source, the network interfaces and
// disk volumes found at creation, and when the latest snapshot was taken. One lock guards it all
// (framework::Managed); it exists only in the system-monitor edition.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/app.h"
#include "platform/system_info/clock.h"
#include "platform/system_info/interfaces.h"
#include "platform/system_info/memory.h"
#include "platform/system_info/processes.h"
#include "platform/system_info/processors.h"
#include "platform/system_info/volumes.h"
#include "system_monitor/system_monitor_context.h"

namespace orvik::system_monitor {

namespace info = platform::system_info;

// Where the reader reads: `root` "" is the running system; a test gives a fixture tree that
// holds proc/, sys/, dev/ and etc/ as the system has them.
struct SystemReader {
  std::filesystem::path root;
};

// The processors, memory and processes, read together.
struct SystemSource {
  std::filesystem::path root;  // the reader's
  info::ProcessorReader processor_reader;
  info::Processors processors;
  info::Memory memory;
  info::ProcessTable table;

  void refresh_processors_and_memory();
  void refresh_processes(info::ProcessTable::Details details);
};

struct NetworkCounters {
  info::NetworkInterface interface;
  info::ByteCounts latest;
  info::ByteCounts previous;
};

struct SystemMonitorState {
  SystemReader reader;
  info::Clock clock;
  SystemSource system;
  std::vector<NetworkCounters> networks;
  std::vector<info::Volume> disks;
  std::chrono::nanoseconds last_snapshot{};  // on `clock.monotonic`
};

// Reads everything (processes with owners and command lines), and then the processors, memory
// and processes a second time, so the first answers have an interval to measure over. Facts that
// cannot be read are left out; it never fails.
SystemMonitorState build_system_monitor_state(SystemReader reader = {},
                                              info::Clock clock = info::Clock::system());

// Builds the state and registers it with `app`, in the system-monitor edition only.
void register_system_monitor_state(framework::App& app, const SystemMonitorContext& context);

}  // namespace orvik::system_monitor
