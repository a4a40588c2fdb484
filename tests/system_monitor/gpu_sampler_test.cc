// A binary of its own: the sampler thread, once started, outlives every test of the process.
#include "system_monitor/gpu/gpu_sampler.h"

#include <gtest/gtest.h>

#include <thread>

#include "monitor_app.h"
#include "support/fake_programs.h"
#include "support/system_tree.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using orvik::testing::FakeBin;
using orvik::testing::SystemTree;

// The state's reader sees `tree`, whose memory total is `mib` MiB.
void set_memory(const SystemTree& tree, std::uint64_t mib) {
  // The file counts in kB, so 2048 MiB is written as 2097152.
  tree.write("/proc/meminfo", "MemTotal: " + std::to_string(mib * 1024) + " kB\nMemAvailable: 1 kB\n");
}

// The thread-safe style runs the test binary anew for each death test, so no run inherits a
// sampler thread from an earlier one. The first answer must come back empty and without a time,
// even though the call has just started the sampler.
TEST(GpuSamplerFirstAnswer, HasNoTimeInEachOfFiftyFreshProcesses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeBin bin(FakeBin::PathUse::only);
  for (int run = 0; run < 50; ++run) {
    EXPECT_EXIT(
        {
          const auto app = monitor_app(monitor_panel);
          app->states().manage(build_system_monitor_state({"/nonexistent-root"}));
          const auto answer = app->invoke("sysmon_gpus");
          std::_Exit(answer && *answer == Json::parse(R"({"gpus":[],"procs":{}})") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << run;
  }
}

// The steps build on each other: a refused call first, then the first accepted call, the first
// finished cycle, and the second one. The sampler starts once per process, so the refusal can only
// be checked before the accepted call.
TEST(GpuSampler, StartsOnTheFirstAcceptedCallAndCyclesWithThePause) {
  FakeBin bin;
  const auto starts = bin.dir() / "query-starts";
  // Only the GPU query appends its time to the file, so the file gains one line per cycle.
  auto nvidia_smi =
      bin.record("nvidia-smi", "if [ \"$1\" = pmon ]; then printf '0 77 C 12\\n'; else date +%s.%N >> " +
                                   orvik::testing::shell_quoted(starts.string()) +
                                   "; printf '0, FakeGPU, 5, 1, 2, 40, d, l\\n'; fi");
  auto powershell = bin.record(
      "powershell",
      R"(printf '%s' '{"e":[{"Name":"pid_77_luid_L_phys_0_engtype_3D","UtilizationPercentage":20}],"v":[{"Name":"FakeGPU"}]}')");
  SystemTree tree;
  set_memory(tree, 2048);

  // Another edition's gate refuses before anything starts.
  const auto other = monitor_app(work_panel);
  other->states().manage(build_system_monitor_state({tree.root()}));
  EXPECT_EQ(text_of(other->invoke("sysmon_gpus")),
            "error: system monitor commands are only available in the System Monitor app");
  // A sampler started by mistake gets three seconds to show itself by a recorded call.
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(bin.calls().empty());

  const auto app = monitor_app(monitor_panel);
  app->states().manage(build_system_monitor_state({tree.root()}));
  // An unknown argument does no harm, and the answer is the empty one because no cycle has
  // finished yet.
  EXPECT_EQ(text_of(app->invoke("sysmon_gpus", {{"ignored", true}})), R"({"gpus":[],"procs":{}})");
  ASSERT_TRUE(nvidia_smi.called());

  Json answer;
  // The time appears with the first finished cycle, which makes it the sign to wait for.
  ASSERT_TRUE(orvik::testing::eventually([&] {
    answer = app->invoke("sysmon_gpus").value_or(Json());
    return answer.contains("t");
  }));
  // The Windows adapter has the same name as the nvidia-smi GPU, so the two become one entry. Its
  // engines and the load of process 77, 20 instead of 12, come from Windows.
  ASSERT_EQ(answer["gpus"].size(), 1u);
  EXPECT_EQ(answer["gpus"][0]["id"], "nv0");
  EXPECT_EQ(answer["gpus"][0]["engines"], Json::parse(R"({"3D":20.0})"));
  EXPECT_EQ(answer["gpus"][0]["shared_total"], 1024.0 * 1048576);
  EXPECT_EQ(answer["procs"], Json::parse(R"({"77":20.0})"));

  // The total the first call read stays the sampler's.
  set_memory(tree, 4096);
  (void)app->invoke("sysmon_snapshot");
  // The first and last line break differ only once there are two of them, so this waits for the
  // second cycle to begin.
  ASSERT_TRUE(orvik::testing::eventually([&] {
    return orvik::testing::read_file(starts).find('\n') != orvik::testing::read_file(starts).rfind('\n');
  }));
  // The time is noted when the query starts, so the rest of the second cycle needs a moment to
  // finish. The newly written 4096 MiB would give a shared total of 2048 MiB instead of 1024.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(app->invoke("sysmon_gpus").value_or(Json())["gpus"][0]["shared_total"], 1024.0 * 1048576);

  const std::string times = orvik::testing::read_file(starts);
  const double first = std::stod(times.substr(0, times.find('\n')));
  const double second = std::stod(times.substr(times.find('\n') + 1));
  EXPECT_GE(second - first, 2.5);
}

// The missing state is reported here, not the refusal of the edition, so the state is looked up
// before the edition is checked.
TEST(GpuSamplerEditions, TheWorkEditionHasNoStateAndRunsNothing) {
  FakeBin bin;
  auto nvidia_smi = bin.record("nvidia-smi");
  EXPECT_EQ(text_of(monitor_app(work_panel)->invoke("sysmon_gpus")),
            "error: state not managed for field `state` on command `sysmon_gpus`");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(bin.calls().empty());
}

}  // namespace
}  // namespace orvik::system_monitor
