/*
 * Samples the GPUs on a detached thread and hands callers the latest stored result. The first
 * request creates the snapshot and starts the thread; later ones copy the snapshot under its
 * mutex.
 */
#include "system_monitor/gpu/gpu_sampler.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "system_monitor/gpu/nvidia_smi.h"
#include "util/fatal.h"

namespace orvik::system_monitor {

GpuSnapshot* GPU_SNAPSHOT = nullptr;

namespace {

std::once_flag sampler_once;

Json initial_value() { return Json{{"gpus", Json::array()}, {"procs", Json::object()}}; }

}  // namespace

Json sample_gpus_once(const ProgramRunner& run, std::uint64_t total_memory) {
  std::vector<Json> gpus = read_nvidia_gpus(run("nvidia-smi", NVIDIA_QUERY_ARGS));
  Json procs = Json::object();
  if (!gpus.empty()) read_nvidia_pmon(run("nvidia-smi", NVIDIA_PMON_ARGS), procs);
  // Runs last because it looks for nvidia-smi's entries in gpus by name, and its per-process
  // figures replace those already in procs.
  collect_windows_gpus(run, gpus, procs, total_memory);
  // A failed clock reads as -1, which would become a huge unsigned number, so it is stored as 0.
  const std::time_t now = std::time(nullptr);
  return Json{
      {"gpus", std::move(gpus)}, {"procs", std::move(procs)}, {"t", now > 0 ? std::uint64_t(now) : 0}};
}

GpuSnapshotGuard lock_gpu_snapshot() { return GpuSnapshotGuard(*GPU_SNAPSHOT); }

void gpu_sampler_thread(ProgramRunner run, std::uint64_t total_memory) {
  while (true) {
    // Sampled before the lock is taken, so readers never wait for the programs to finish.
    Json result = sample_gpus_once(run, total_memory);
    *lock_gpu_snapshot() = std::move(result);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
}

std::optional<Json> init_gpu_sampler(std::uint64_t total_memory, ProgramRunner run) {
  std::optional<Json> initial;
  std::call_once(sampler_once, [&] {
    // Must exist before the thread starts, since the thread dereferences the pointer.
    GPU_SNAPSHOT = new GpuSnapshot();
    GPU_SNAPSHOT->value = initial_value();
    initial = initial_value();
    try {
      std::thread(gpu_sampler_thread, std::move(run), total_memory).detach();
    } catch (const std::system_error& error) {
      fatal(std::string("cannot start the GPU sampler: ") + error.what());
    }
  });
  return initial;
}

Json gpu_snapshot_answer(std::uint64_t total_memory, const ProgramRunner& run) {
  if (auto initial = init_gpu_sampler(total_memory, run)) return std::move(*initial);
  return *lock_gpu_snapshot();
}

}  // namespace orvik::system_monitor
