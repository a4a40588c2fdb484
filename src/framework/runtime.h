// The async runtime: a few worker threads for command tasks and a blocking pool for work that
// waits (network, external programs). Both are made on first use and live until the process
// ends; nobody waits for a spawned task or keeps a handle to it.
#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace orvik::framework {

// Runs `task` on a worker thread.
void spawn(std::function<void()> task);

// Runs `task` on the blocking pool.
void spawn_blocking(std::function<void()> task);

// Runs `fn` on the blocking pool and waits for its result.
template <class F>
auto run_blocking(F fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
  auto result = task->get_future();
  spawn_blocking([task] { (*task)(); });
  return result.get();
}

}  // namespace orvik::framework
