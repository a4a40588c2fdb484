#include "framework/runtime.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace orvik::framework {
namespace {

// A pool whose threads are started as work arrives, up to `max_threads`, and end after
// `idle` without work. Threads are detached: the pool lives until the process ends.
class Pool {
 public:
  Pool(unsigned max_threads, std::chrono::seconds idle) : max_threads_(max_threads), idle_(idle) {}

  void post(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    // A task never waits behind another while the pool may grow, so a task can wait for one
    // it posted itself.
    if (queue_.size() > idle_threads_ && threads_ < max_threads_) {
      ++threads_;
      std::thread([this] { work(); }).detach();
    }
    ready_.notify_one();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_threads_;
      bool woke = ready_.wait_for(lock, idle_, [this] { return !queue_.empty(); });
      --idle_threads_;
      if (!woke) {
        --threads_;
        return;
      }
      auto task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  const unsigned max_threads_;
  const std::chrono::seconds idle_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  unsigned threads_ = 0;
  unsigned idle_threads_ = 0;
};

Pool& workers() {
  static Pool* pool = new Pool(std::max(2u, std::thread::hardware_concurrency()), std::chrono::seconds(3600));
  return *pool;
}

Pool& blocking() {
  static Pool* pool = new Pool(512, std::chrono::seconds(10));
  return *pool;
}

}  // namespace

void spawn(std::function<void()> task) { workers().post(std::move(task)); }

void spawn_blocking(std::function<void()> task) { blocking().post(std::move(task)); }

}  // namespace orvik::framework
