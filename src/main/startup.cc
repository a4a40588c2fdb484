#include "main/startup.h"

#include <glib.h>
#include <pthread.h>

#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/os_error.h"
#include "util/fatal.h"

namespace orvik::shell {

namespace {

constexpr std::size_t startup_stack_bytes = 8 * 1024 * 1024;

void* run_work(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

void run_on_startup_thread(std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, startup_stack_bytes);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, run_work, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) fatal("unable to create thread with 8MiB stack: " + platform::os_error_text(error));
  pthread_join(thread, nullptr);
}

void set_identity(std::string_view identifier) { g_set_prgname(std::string(identifier).c_str()); }

void set_env_to_one(std::string_view name) {
  if (auto set = platform::set_env_var(name, "1"); !set) fatal(set.error());
}

void set_render_environment() {
  for (std::string_view name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
    if (!platform::env_var(name)) set_env_to_one(name);
  }
}

}  // namespace orvik::shell
