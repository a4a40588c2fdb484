#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvik::framework {
namespace {

// Long enough for any machine; only a runtime that deadlocks gets here.
constexpr auto hang_guard = std::chrono::seconds(60);

// Waits on the calling thread for `fn` run on the blocking pool.
template <class F>
auto wait_for_blocking(F fn) {
  auto task = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
  auto result = task->get_future();
  spawn_blocking([task] { (*task)(); });
  return result.get();
}

TEST(Runtime, ATaskWaitingForBlockingWorkItPostedNeverDeadlocks) {
  // Every blocking task waits for one it posts itself, and none of the outer ones can end before
  // all of them have started: a pool that queued the inner tasks behind their busy callers, or
  // stopped growing at the number of cores, would hang here.
  constexpr int tasks = 48;
  auto outer_started = std::make_shared<std::latch>(tasks);
  std::vector<std::future<int>> done;
  for (int i = 0; i < tasks; ++i) {
    auto result = std::make_shared<std::promise<int>>();
    done.push_back(result->get_future());
    spawn_blocking([i, result, outer_started] {
      outer_started->arrive_and_wait();
      result->set_value(wait_for_blocking([i] { return wait_for_blocking([i] { return i * 2; }) + 1; }));
    });
  }
  for (int i = 0; i < tasks; ++i) {
    ASSERT_EQ(done[i].wait_for(hang_guard), std::future_status::ready) << "task " << i;
    EXPECT_EQ(done[i].get(), i * 2 + 1);
  }
}

TEST(Runtime, AHandedOffJobAnswersOnceWhateverBecomesOfIt) {
  const struct {
    const char* what;
    std::function<std::string()> job;
    BlockingRunner run;
    std::string answer;
  } cases[] = {
      {"it ends", [] { return std::string("done"); }, spawn_blocking, "done"},
      {"it throws", []() -> std::string { throw std::runtime_error("x"); }, spawn_blocking, "lost"},
      {"it is dropped unrun", [] { return std::string("done"); }, [](std::function<void()>) {}, "lost"},
      {"it cannot be started", [] { return std::string("done"); },
       [](std::function<void()>) { throw std::runtime_error("no thread"); }, "lost"},
  };
  for (const auto& c : cases) {
    auto answers = std::make_shared<std::vector<std::string>>();
    auto answered = std::make_shared<std::promise<void>>();
    hand_off(
        c.job,
        [answers, answered](std::string answer) {
          answers->push_back(std::move(answer));
          answered->set_value();
        },
        std::string("lost"), c.run);
    ASSERT_EQ(answered->get_future().wait_for(hang_guard), std::future_status::ready) << c.what;
    EXPECT_EQ(*answers, std::vector<std::string>{c.answer}) << c.what;
  }
}

}  // namespace
}  // namespace orvik::framework
