/*
 * Exercises the start-up helpers one by one, from the thread they run on to the refusal of a
 * malformed start address. The environment variables and the program name belong to the whole
 * process, so what a case sets stays set afterwards.
 */
#include "main/startup.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "main/windows.h"

namespace orvik::shell {
namespace {

TEST(Startup, TheContextThreadHasAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool ran = false;
  // The locals are captured by reference and read below without a join, which holds only because
  // the call returns after the lambda has finished.
  run_on_startup_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    ran = true;
  });
  EXPECT_TRUE(ran) << "start-up waits for the thread";
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(Startup, RenderVariablesAreSetOnlyWhereAbsent) {
  const struct {
    std::optional<std::string> before;
    std::string after;
  } cases[] = {{std::nullopt, "1"}, {"0", "0"}, {"", ""}, {"1", "1"}};
  for (const auto& c : cases) {
    for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
      // Empty counts as present: `{"", ""}` expects the empty value to survive, not become "1".
      if (c.before) {
        setenv(name, c.before->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    set_render_environment();
    for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"}) {
      const char* value = getenv(name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(value, c.after) << name << " was " << c.before.value_or("(absent)");
    }
  }
}

TEST(Startup, TheIdentityIsTheBundleIdentifier) {
  set_identity("io.orvik.desktop.work");
  EXPECT_STREQ(g_get_prgname(), "io.orvik.desktop.work");
}

TEST(StartupDeathTest, AStartAddressThatDoesNotParseEndsTheProcess) {
  // Runs in a child process, whose standard error is matched against the text.
  EXPECT_DEATH(main_window_page("https://panel.orvik.example\\x"), "invalid start address");
}

}  // namespace
}  // namespace orvik::shell
