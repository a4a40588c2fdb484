/*
 * The priority command is run against real child processes, and the nice value of every thread is
 * read back from the kernel. The children have several threads because Linux keeps a nice value
 * per thread, so setting only the main one would go unnoticed with a single-threaded child. Other
 * tests cover refused process ids, a process of another user, and the class names and script text
 * used for Windows.
 */
#include "system_monitor/priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>

#include "children.h"
#include "monitor_app.h"
#include "support/no_dac.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;

// Linux accepts a thread id here and answers for that thread alone.
int nice_of_task(pid_t task) {
  errno = 0;
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(task));
}

// A child with three more threads, all asleep.
std::unique_ptr<Child> threaded_child() {
  auto child = std::make_unique<Child>([] {
    for (int i = 0; i < 3; ++i) std::thread(sleep_forever).detach();
    sleep_forever();
  });
  // The threads start one after another, so the child is handed out only once all three can be
  // seen. A test would otherwise check fewer threads than it means to.
  EXPECT_TRUE(orvik::testing::eventually([&] { return other_tasks_of(child->pid()).size() == 3; }));
  return child;
}

class Priority : public ::testing::Test {
 protected:
  std::string set(std::uint32_t pid, const std::string& level) {
    return text_of(app->invoke("sysmon_priority", {{"pid", pid}, {"level", level}}));
  }
  std::shared_ptr<framework::testing::HeadlessApp> app = monitor_app(monitor_panel);
};

TEST_F(Priority, EveryThreadOfTheProcessGetsTheLevelsNiceValue) {
  const auto child = threaded_child();
  // Level names are case-sensitive: "Low" is unknown and falls back to 0. It follows "low", so the
  // value must really go from 19 back to 0. Linux permits lowering a nice value only with the
  // privilege for it or within the RLIMIT_NICE limit.
  const struct {
    const char* level;
    int nice;
  } levels[] = {{"below", 10}, {"low", 19}, {"Low", 0}, {"efficiency", 19}, {"normal", 0}, {"", 0}};
  for (const auto& [level, nice] : levels) {
    EXPECT_EQ(set(child->id(), level), "null") << level;
    EXPECT_EQ(nice_of_task(child->pid()), nice) << level;
    for (pid_t task : other_tasks_of(child->pid())) EXPECT_EQ(nice_of_task(task), nice) << level;
  }
}

TEST_F(Priority, ClassesAndTheWindowsScript) {
  const std::pair<const char*, const char*> classes[] = {
      {"low", "Idle"},  {"efficiency", "Idle"}, {"below", "BelowNormal"}, {"above", "AboveNormal"},
      {"high", "High"}, {"High", "Normal"},     {"normal", "Normal"},     {"", "Normal"}};
  // "High" is a class name and not a level, so as a level it maps to Normal, while "high" maps to
  // High. The nice values below are looked up by class name.
  for (const auto& [level, name] : classes) EXPECT_EQ(priority_class(level), name) << level;
  EXPECT_EQ(nice_value("High"), -10);
  EXPECT_EQ(nice_value("AboveNormal"), -5);
  // The two empty braces take the id and the class in that order, and the braces around 'ok' must
  // stay as they are.
  EXPECT_EQ(PRIORITY_SCRIPT, "(Get-Process -Id {}).PriorityClass='{}'; if($?){'ok'}");
  EXPECT_EQ(priority_script(1234, "High"), "(Get-Process -Id 1234).PriorityClass='High'; if($?){'ok'}");
}

TEST_F(Priority, RefusalsChangeNothing) {
  for (std::uint32_t pid : {0u, 4u, static_cast<std::uint32_t>(::getpid())})
    EXPECT_EQ(set(pid, "low"), "error: not allowed") << pid;

  const auto child = threaded_child();
  std::thread own_thread(sleep_forever);
  own_thread.detach();
  const auto own_tasks = other_tasks_of(::getpid());
  ASSERT_FALSE(own_tasks.empty());
  // A thread id would be accepted by the kernel's call, so the command has to tell it from a
  // process id. 1u << 31 does not fit a signed pid_t, and 4194305 lies above the highest id Linux
  // gives out.
  for (std::uint32_t pid : {static_cast<std::uint32_t>(other_tasks_of(child->pid()).front()),
                            static_cast<std::uint32_t>(own_tasks.front()), 1u << 31, 4194305u})
    EXPECT_EQ(set(pid, "low"), "error: could not change the priority (more rights needed)") << pid;
  EXPECT_EQ(nice_of_task(child->pid()), 0);
  for (pid_t task : other_tasks_of(child->pid())) EXPECT_EQ(nice_of_task(task), 0);
  for (pid_t task : other_tasks_of(::getpid())) EXPECT_EQ(nice_of_task(task), 0);
}

TEST_F(Priority, AnotherUsersProcessNeedsMoreRights) {
  if (!orvik::testing::running_as_root()) GTEST_SKIP() << "the uid 65534 case needs root";
  const auto child = threaded_child();
  orvik::testing::run_without_dac([&] {
    // The group goes first, because once the user is changed the right to change the group is
    // gone.
    ASSERT_EQ(::setresgid(65534, 65534, 65534), 0);
    ASSERT_EQ(::setresuid(65534, 65534, 65534), 0);
    EXPECT_EQ(set_process_nice(child->id(), 19).error(), more_rights_needed);
  });
  // Raising a nice value needs no privilege for one's own process, so the refusal comes from the
  // different owner.
  EXPECT_EQ(nice_of_task(child->pid()), 0);
}

// A process may not change itself, but its parent is no special case. The result travels back as
// the child's exit code, since a failed expectation in the child would not reach this process.
TEST(PriorityOfParent, AChildMayAskNormalForItsParent) {
  Child child([] {
    const auto app = monitor_app(monitor_panel);
    const auto answer = app->invoke("sysmon_priority", {{"pid", ::getppid()}, {"level", "normal"}});
    ::_exit(answer && answer->is_null() ? 0 : 1);
  });
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace orvik::system_monitor
