// The bridge from any thread to the GTK main loop.
//
// Work handed over from another thread either runs on the main thread or, when the loop has
// ended first, is told so: nothing posted here waits forever. The main thread itself never
// waits for another thread here, so a worker waiting on the main thread cannot deadlock with it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "framework/status.h"

namespace orvik::framework::gtk {

class MainThread {
 public:
  // The calling thread becomes the main thread.
  MainThread();

  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Runs `work` on the main thread later (even when called there); when the loop ends before it
  // ran, runs `gone` instead, on the thread that ends the loop. False (and nothing runs) when
  // the loop has already ended.
  bool post(std::function<void()> work, std::function<void()> gone = {});

  // Runs `fn` on the main thread and gives back its result: inline there, else posted and
  // waited for. The error text when the loop is or goes away before `fn` ran.
  template <class T>
  Result<T> call(std::function<Result<T>()> fn) {
    if (is_current()) return fn();
    struct Slot {
      std::mutex mutex;
      std::condition_variable done;
      std::optional<Result<T>> result;
      void set(Result<T> r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
        done.notify_all();
      }
    };
    auto slot = std::make_shared<Slot>();
    bool posted = post([slot, fn = std::move(fn)] { slot->set(fn()); },
                       [slot] { slot->set(fail(std::string(loop_gone))); });
    if (!posted) return fail(std::string(loop_gone));
    std::unique_lock lock(slot->mutex);
    slot->done.wait(lock, [&] { return slot->result.has_value(); });
    return std::move(*slot->result);
  }

  // Marks the loop as ended and tells every work still waiting; later posts fail.
  void stop();
  bool stopped() const;

  static constexpr char loop_gone[] = "the event loop is gone";

 private:
  struct Task;
  static int run_task(void* data);
  static void drop_task(void* data);

  const std::thread::id id_;
  mutable std::mutex mutex_;
  bool stopped_ = false;
  std::unordered_set<std::shared_ptr<Task>> pending_;
};

}  // namespace orvik::framework::gtk
