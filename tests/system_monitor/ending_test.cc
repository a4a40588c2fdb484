/*
 * Checks which processes a kill request reaches and in what order they are signalled. The first
 * group builds fake /proc entries, lets kill_targets walk them and passes targets to end_processes
 * with a signaller that only takes notes. The second sends sysmon_kill to an app and the last
 * calls kill_if_same_process directly, both on real forked children. Expected counts separate
 * `asked`, the targets given, from `ended`, which leaves out those that were gone or spared.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>

#include <atomic>
#include <climits>
#include <thread>

#include "children.h"
#include "monitor_app.h"
#include "platform/system_info/processes.h"
#include "support/fake_programs.h"
#include "support/no_dac.h"
#include "support/system_tree.h"
#include "system_monitor/process_ending.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;
using info::ProcessTable;
using orvik::testing::SystemTree;
using Pids = std::vector<std::uint32_t>;

class Walk : public ::testing::Test {
 protected:
  const ProcessTable& table() {
    table_.refresh(ProcessTable::Details::counters, 1);
    return table_;
  }
  // Ends `targets` with a signaller that notes what it was asked to signal.
  EndResult end(const Pids& targets) {
    return end_processes(table(), targets, [&](std::uint32_t pid, std::uint64_t) {
      signalled.push_back(pid);
      return true;
    });
  }

  SystemTree tree;
  // Declared after `tree`, whose root it needs when it is constructed.
  ProcessTable table_{tree.root()};
  Pids signalled;
};

TEST_F(Walk, BreadthFirstInTableOrderEndedFromTheLast) {
  tree.add_process({.pid = 10, .start_ticks = 100});
  tree.add_process({.pid = 11, .ppid = 10, .start_ticks = 110});  // B
  tree.add_process({.pid = 12, .ppid = 10, .start_ticks = 120});  // C
  tree.add_process({.pid = 13, .ppid = 11, .start_ticks = 130});  // D, child of B
  tree.add_process({.pid = 14, .ppid = 1, .start_ticks = 140});
  // Level by level: 10, then its children 11 and 12, then 13 below 11. 14 has another parent, and
  // 999 is passed as our own pid, which is not in this tree.
  EXPECT_EQ(kill_targets(table(), 10, true, 999), (Pids{10, 11, 12, 13}));
  EXPECT_EQ(kill_targets(table(), 10, false, 999), (Pids{10}));
  const EndResult result = end({10, 11, 12, 13});
  // Reverse order, so children are signalled before their parents.
  EXPECT_EQ(signalled, (Pids{13, 12, 11, 10}));
  EXPECT_EQ(result.asked, 4u);
  EXPECT_EQ(result.ended, 4u);
}

TEST_F(Walk, OwnProcessAndEverythingBelowItAreLeftOut) {
  tree.add_process({.pid = 10, .start_ticks = 100});
  tree.add_process({.pid = 11, .ppid = 10, .start_ticks = 110});  // "us"
  tree.add_process({.pid = 12, .ppid = 11, .start_ticks = 120});
  tree.add_process({.pid = 13, .ppid = 10, .start_ticks = 130});
  // 12 is left out although it is not our own pid: the walk does not go below 11.
  EXPECT_EQ(kill_targets(table(), 10, true, 11), (Pids{10, 13}));
}

TEST_F(Walk, StaleParentLinksAreNotFollowedButAGoneParentsChildrenAre) {
  tree.add_process({.pid = 10, .start_ticks = 500});
  tree.add_process({.pid = 11, .ppid = 10, .start_ticks = 400});  // older than "its parent": a reused pid
  tree.add_process({.pid = 12, .ppid = 10, .start_ticks = 500});  // same tick counts as later
  tree.add_process({.pid = 21, .ppid = 20, .start_ticks = 100});  // 20 is gone
  // 11 started at 400, before 10 did at 500, so 10 cannot have forked it; 12 at 500 passes because
  // equal ticks are allowed.
  EXPECT_EQ(kill_targets(table(), 10, true, 999), (Pids{10, 12}));
  // 20 has no entry and so no start time to compare, yet it stays a target and 21 is found through
  // it. Two are asked, but only 21 is signalled.
  const Pids targets = kill_targets(table(), 20, true, 999);
  EXPECT_EQ(targets, (Pids{20, 21}));
  const EndResult result = end(targets);
  EXPECT_EQ(signalled, (Pids{21}));
  EXPECT_EQ(result.asked, 2u);
  EXPECT_EQ(result.ended, 1u);
}

TEST_F(Walk, KernelThreadsAreAskedButNeverSignalled) {
  tree.add_process({.pid = 2, .ppid = 0, .flags = info::kernel_thread_flag});
  tree.add_process({.pid = 30, .ppid = 2, .flags = info::kernel_thread_flag, .start_ticks = 200});
  const EndResult result = end(kill_targets(table(), 2, true, 999));
  EXPECT_TRUE(signalled.empty());
  EXPECT_EQ(result.asked, 2u);
  EXPECT_EQ(result.ended, 0u);
}

class Ending : public ::testing::Test {
 protected:
  Result<Json> kill(Json body) { return app->invoke("sysmon_kill", std::move(body)); }
  std::shared_ptr<framework::testing::HeadlessApp> app = monitor_app(monitor_panel);
};

TEST_F(Ending, ARealTreeIsKilled) {
  // The root only sleeps: a shell would end by itself once its children were killed.
  Child root([] {
    // A forked copy never returns from sleep_forever, so it does not go on to fork in the next
    // round.
    for (int i = 0; i < 2; ++i)
      if (::fork() == 0) sleep_forever();
    sleep_forever();
  });
  ASSERT_TRUE(orvik::testing::eventually([&] { return children_of(root.pid()).size() == 2; }));
  app->states().manage(build_system_monitor_state());
  EXPECT_EQ(text_of(kill({{"pid", root.id()}, {"tree", true}})), R"({"asked":3,"ended":3})");
  const int status = root.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(Ending, RefusedIdsAndIdsThatAreNotProcesses) {
  app->states().manage(build_system_monitor_state());
  for (std::uint32_t pid :
       {0u, 1u, 4u, static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(::getppid())})
    EXPECT_EQ(text_of(kill({{"pid", pid}})), "error: this process cannot be ended") << pid;

  Child threaded([] {
    std::thread([] { sleep_forever(); }).detach();
    sleep_forever();
  });
  ASSERT_TRUE(orvik::testing::eventually([&] { return !other_tasks_of(threaded.pid()).empty(); }));
  const auto thread_id = static_cast<std::uint32_t>(other_tasks_of(threaded.pid()).front());
  // As a signed pid, 4294967295 is -1, which kill() takes as every process it may signal, and 1u
  // << 31 is negative too. 5 is tried only when no such process exists.
  for (std::uint32_t pid : {thread_id, 1u << 31, 4294967295u, 5u})
    if (pid != 5u || !std::filesystem::exists("/proc/5")) {
      EXPECT_EQ(text_of(kill({{"pid", pid}, {"tree", nullptr}})), R"({"asked":1,"ended":0})") << pid;
    }
  EXPECT_EQ(::kill(threaded.pid(), 0), 0);
}

TEST(EndingSignaller, AlteredStartTicksAndAnotherUsersProcessAreNotSignalled) {
  Child sleeper(sleep_forever);
  const auto stat = info::read_process_stat({}, sleeper.id());
  ASSERT_TRUE(stat);
  // One tick off stands for a pid that was reused since the caller looked it up.
  EXPECT_FALSE(kill_if_same_process(sleeper.id(), stat->start_ticks + 1));
  // kill() would read pid 0 as the caller's whole process group.
  EXPECT_FALSE(kill_if_same_process(0, 0));
  EXPECT_FALSE(kill_if_same_process(1u << 31, 0));
  EXPECT_EQ(::kill(sleeper.pid(), 0), 0);
  if (orvik::testing::running_as_root()) {
    orvik::testing::run_without_dac([&] {
      // The group goes first: once the user id has left root, the process may no longer change its
      // group.
      ASSERT_EQ(::setresgid(65534, 65534, 65534), 0);
      ASSERT_EQ(::setresuid(65534, 65534, 65534), 0);
      EXPECT_FALSE(kill_if_same_process(sleeper.id(), stat->start_ticks));
    });
  } else {
    std::printf("skipped the uid 65534 case: the tests do not run as root\n");
  }
  EXPECT_EQ(::kill(sleeper.pid(), 0), 0);
  EXPECT_TRUE(kill_if_same_process(sleeper.id(), stat->start_ticks));
  const int status = sleeper.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace orvik::system_monitor
