// A child process for the tests of how an application ends. Its one argument picks the ending:
//   setup-fails  the set-up step fails with "the disk is full";
//   plain        an application with nothing to set up that ends at once (run it with no display);
//   after-loop   a worker asks for operations once the loop has ended and prints each answer,
//                one line each, then "exit <code>".
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "framework/app_config.h"
#include "framework/gtk/run_gtk_app.h"

namespace {

using namespace orvik;
using framework::AppHandle;

std::mutex mutex;
std::condition_variable changed;
bool loop_ended = false;

template <class T>
std::string outcome(const Result<T>& result) {
  return result ? "ok" : "error: " + result.error();
}

void ask_after_loop(const AppHandle& app, const framework::WindowHandle& window) {
  app->exit(0);
  std::unique_lock lock(mutex);
  changed.wait(lock, [] { return loop_ended; });
  framework::WindowSettings another;
  another.label = "another";
  another.visible = false;
  const std::pair<const char*, std::string> asked[] = {
      {"show", outcome(window->show())},
      {"current url", outcome(window->current_url())},
      {"build window", outcome(app->build_window(another))},
      {"run on main", outcome(app->run_on_main([] {}))},
      {"emit", outcome(app->emit("ping", Json(1)))},
  };
  for (const auto& [what, answer] : asked) std::printf("%s: %s\n", what, answer.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  framework::AppConfig config;
  config.info = {"Orvik-child", "1.0.0", "io.orvik.child"};
  std::thread worker;
  config.setup = [&](const AppHandle& app) -> Status {
    if (mode == "setup-fails") return fail("the disk is full");
    if (mode == "after-loop") {
      framework::WindowSettings settings;
      settings.label = "main";
      settings.page = framework::WindowPage::external("about:blank");
      settings.visible = false;
      auto window = app->build_window(settings);
      if (!window) return fail(window.error());
      worker = std::thread(ask_after_loop, app, *window);
      return ok();
    }
    app->exit(0);
    return ok();
  };
  const int code = framework::run_gtk_app(std::move(config));
  {
    std::lock_guard lock(mutex);
    loop_ended = true;
    changed.notify_all();
  }
  if (worker.joinable()) worker.join();
  std::printf("exit %d\n", code);
  return code;
}
