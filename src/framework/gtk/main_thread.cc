#include "framework/gtk/main_thread.h"

#include <glib.h>

#include <vector>

namespace orvik::framework::gtk {

struct MainThread::Task {
  MainThread* owner;
  std::function<void()> work;
  std::function<void()> gone;
};

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

bool MainThread::post(std::function<void()> work, std::function<void()> gone) {
  auto task = std::make_shared<Task>(Task{this, std::move(work), std::move(gone)});
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    pending_.insert(task);
  }
  // An idle source rather than g_main_context_invoke: that one runs at once when called on the
  // main thread, and callers of post rely on "later".
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &MainThread::run_task, new std::shared_ptr<Task>(task),
                        &MainThread::drop_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return true;
}

int MainThread::run_task(void* data) {
  auto& task = *static_cast<std::shared_ptr<Task>*>(data);
  bool mine;
  {
    std::lock_guard lock(task->owner->mutex_);
    mine = task->owner->pending_.erase(task) == 1;
  }
  if (mine) task->work();
  return G_SOURCE_REMOVE;
}

void MainThread::drop_task(void* data) { delete static_cast<std::shared_ptr<Task>*>(data); }

void MainThread::stop() {
  std::vector<std::shared_ptr<Task>> abandoned;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    abandoned.assign(pending_.begin(), pending_.end());
    pending_.clear();
  }
  for (auto& task : abandoned) {
    if (task->gone) task->gone();
  }
}

bool MainThread::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace orvik::framework::gtk
