#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <vector>

namespace orvik::framework {
namespace {

// Long enough for any machine; only a runtime that deadlocks gets here.
constexpr auto hang_guard = std::chrono::seconds(60);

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
      result->set_value(run_blocking([i] { return run_blocking([i] { return i * 2; }) + 1; }));
    });
  }
  for (int i = 0; i < tasks; ++i) {
    ASSERT_EQ(done[i].wait_for(hang_guard), std::future_status::ready) << "task " << i;
    EXPECT_EQ(done[i].get(), i * 2 + 1);
  }
}

}  // namespace
}  // namespace orvik::framework
