// Window operations change the real window (under a window manager), labels are unique, focus
// changes reach the window's handlers, and clearing browsing data removes what pages stored.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include "harness.h"
#include "loopback_server.h"

namespace orvik::test {
namespace {

using framework::LogicalSize;
using framework::Window;
using framework::WindowHandle;
using framework::WindowPage;
using framework::WindowSettings;

// What the window manager and GTK say about the window now.
struct Seen {
  bool visible = false, maximized = false, fullscreen = false, minimized = false;
  int width = 0, height = 0, x = 0, y = 0;
};

Seen seen(const WindowHandle& window) {
  GtkWindow* gtk = web_window(window).gtk_window();
  Seen s;
  s.visible = gtk_widget_get_visible(GTK_WIDGET(gtk));
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtk))) {
    const GdkWindowState state = gdk_window_get_state(surface);
    s.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    s.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    s.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
  }
  gtk_window_get_size(gtk, &s.width, &s.height);
  gtk_window_get_position(gtk, &s.x, &s.y);
  return s;
}

TEST(Windows, OperationsChangeTheRealWindow) {
  WindowSettings settings;
  settings.label = "state";
  settings.page = WindowPage::external("about:blank");
  settings.inner_size = {640, 400};
  auto built = app()->build_window(settings);
  ASSERT_TRUE(built) << built.error();
  WindowHandle window = *built;
  ASSERT_TRUE(eventually([&] { return seen(window).visible && seen(window).width == 640; }));
  // Somewhere the window manager would not put it by itself, to see that hide and show keep it.
  on_main<bool>([&] {
    gtk_window_move(web_window(window).gtk_window(), 210, 130);
    return true;
  });
  ASSERT_TRUE(eventually([&] { return seen(window).x == 210 && seen(window).y == 130; }));

  struct Step {
    const char* name;
    std::function<Status(Window&)> operation;
    std::function<bool(const Seen&)> holds;
  };
  const Step steps[] = {
      {"set size",
       [](Window& w) {
         return w.set_size(LogicalSize{720, 480});
       },
       [](const Seen& s) { return s.width == 720 && s.height == 480; }},
      {"maximize", [](Window& w) { return w.maximize(); }, [](const Seen& s) { return s.maximized; }},
      {"unmaximize", [](Window& w) { return w.unmaximize(); },
       [](const Seen& s) { return !s.maximized && s.width == 720; }},
      {"fullscreen", [](Window& w) { return w.set_fullscreen(true); },
       [](const Seen& s) { return s.fullscreen; }},
      {"leave fullscreen", [](Window& w) { return w.set_fullscreen(false); },
       [](const Seen& s) { return !s.fullscreen && s.width == 720; }},
      {"hide", [](Window& w) { return w.hide(); }, [](const Seen& s) { return !s.visible; }},
      {"show where it was", [](Window& w) { return w.show(); },
       [](const Seen& s) { return s.visible && s.x == 210 && s.y == 130; }},
      {"minimize", [](Window& w) { return w.minimize(); }, [](const Seen& s) { return s.minimized; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.operation(*window));
    EXPECT_TRUE(eventually([&] { return step.holds(seen(window)); }));
  }
  ASSERT_TRUE(window->close());
  EXPECT_EQ(app()->find_window("state"), nullptr);
  EXPECT_EQ(window->show(), Status(fail("window state is closed")));
}

TEST(Windows, ASecondWindowWithALabelInUseIsRefused) {
  WindowSettings settings;
  settings.label = "twice";
  settings.page = WindowPage::external("about:blank");
  settings.visible = false;
  auto first = app()->build_window(settings);
  ASSERT_TRUE(first);
  auto second = app()->build_window(settings);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "a window with the label `twice` already exists");
  EXPECT_EQ(app()->find_window("twice"), *first);
  (*first)->close();
}

TEST(Windows, FocusChangesReachTheHandlersOnTheMainThread) {
  auto open = [](const std::string& label) {
    WindowSettings settings;
    settings.label = label;
    settings.page = WindowPage::external("about:blank");
    settings.inner_size = {320, 200};
    auto built = app()->build_window(settings);
    EXPECT_TRUE(built) << (built ? "" : built.error());
    return built ? *built : nullptr;
  };
  WindowHandle watched = open("focus-watched"), other = open("focus-other");
  ASSERT_TRUE(watched && other);
  struct Seen {
    bool focused, on_main;
  };
  std::mutex mutex;
  std::vector<Seen> seen;
  ASSERT_TRUE(watched->on_focus_changed([&](bool focused) {
    std::lock_guard lock(mutex);
    seen.push_back({focused, app()->on_main_thread()});
  }));
  auto last = [&]() -> std::optional<Seen> {
    std::lock_guard lock(mutex);
    if (seen.empty()) return std::nullopt;
    return seen.back();
  };
  for (bool focused : {true, false, true}) {
    SCOPED_TRACE(focused ? "focused" : "unfocused");
    // The window manager drops a focus request for a window it has not mapped yet, which on a
    // loaded machine can still be so; asking again is what a user's click would do.
    int looks = 0;
    ASSERT_TRUE(eventually(
        [&] {
          if (last() && last()->focused == focused) return true;
          if (looks++ % 10 == 0) {
            EXPECT_TRUE((focused ? watched : other)->focus());
          }
          return false;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(last()->on_main);
  }
  watched->close();
  other->close();
}

TEST(Windows, ClearingBrowsingDataRemovesCookiesAndLocalStorage) {
  // Each visit leaves a cookie and a stored item, then reports what the last one left (once its
  // own are written, so a clearing after the report finds them).
  LoopbackServer server;
  server.serve("/visit.html", "text/html", page_with_script(R"js(
const visit = new URLSearchParams(location.search).get('v');
const left = {stored: localStorage.getItem('k'), cookie: document.cookie};
localStorage.setItem('k', 'v' + visit);
document.cookie = 'c=' + visit + '; max-age=3600; path=/';
// The cookie and the item reach the network process before this request does, so once it has
// come back a clearing finds them.
fetch('/visit.html?stored').then(() => report('visit-' + visit, left));)js"));
  WindowSettings settings;
  settings.label = "browsing-data";
  settings.page = WindowPage::external(server.origin() + "/visit.html?v=1");
  settings.visible = false;
  auto built = app()->build_window(settings);
  ASSERT_TRUE(built) << built.error();
  WindowHandle window = *built;
  const Json nothing = {{"stored", nullptr}, {"cookie", ""}};
  ASSERT_EQ(wait_report("visit-1"), nothing);
  ASSERT_TRUE(window->navigate(server.origin() + "/visit.html?v=2"));
  ASSERT_EQ(wait_report("visit-2"), Json({{"stored", "v1"}, {"cookie", "c=1"}}));
  // The next page waits for the clearing, so it is the first to see nothing.
  ASSERT_TRUE(window->clear_browsing_data());
  ASSERT_TRUE(window->navigate(server.origin() + "/visit.html?v=3"));
  EXPECT_EQ(wait_report("visit-3"), nothing);
  window->close();
}

}  // namespace
}  // namespace orvik::test
