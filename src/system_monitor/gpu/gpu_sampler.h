// The GPU sampler: one background thread per process that reads the GPUs in an endless cycle
// (nvidia-smi's list, its per-process report when it listed a GPU, the Windows counters query)
// and keeps the latest result in GPU_SNAPSHOT, so `sysmon_gpus` answers at once.
#pragma once

#include <cstdint>
#include <mutex>

#include "system_monitor/gpu/windows_gpu_counters.h"
#include "util/json.h"

namespace orvik::system_monitor {

// One cycle with `run` starting the programs: {gpus, procs, t}.
Json sample_gpus_once(const ProgramRunner& run, std::uint64_t total_memory);

// The snapshot and its lock, once init_gpu_sampler made them (never destroyed).
struct GpuSnapshot {
  std::mutex mutex;
  Json value;
};
extern GpuSnapshot* GPU_SNAPSHOT;

// The snapshot's value for as long as the guard lives. Only after init_gpu_sampler.
class GpuSnapshotGuard {
 public:
  explicit GpuSnapshotGuard(GpuSnapshot& snapshot) : lock_(snapshot.mutex), value_(snapshot.value) {}
  Json& operator*() { return value_; }

 private:
  std::lock_guard<std::mutex> lock_;
  Json& value_;
};
GpuSnapshotGuard lock_gpu_snapshot();

// Cycles forever with `run`: sample_gpus_once, the result stored, 2.5 s of sleep.
[[noreturn]] void gpu_sampler_thread(ProgramRunner run, std::uint64_t total_memory);

// Makes GPU_SNAPSHOT ({gpus: [], procs: {}}) and starts the sampler thread, once per process; a
// caller that comes meanwhile waits. Gives the initial value to the call that ran it, none to the
// others. The process ends when the thread cannot be started.
std::optional<Json> init_gpu_sampler(std::uint64_t total_memory, ProgramRunner run);

// What `sysmon_gpus` answers after the edition check: the initial value for the call that
// started the sampler, else a copy of the snapshot.
Json gpu_snapshot_answer(std::uint64_t total_memory, const ProgramRunner& run);

}  // namespace orvik::system_monitor
