// A file dragged from another window and dropped on a window: with file drops on the window takes
// it and the page sees nothing of it; with them off the page gets the ordinary HTML drop events.
// The drag is made with real pointer events (XTest), so the drag-and-drop protocol runs as it
// does for a user.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "harness.h"
#include "loopback_server.h"
#include "pointer_drag.h"

namespace orvik::test {
namespace {

using framework::WindowHandle;

// A file in the test's own temporary folder, as a file: address.
const std::string& dropped_file() {
  static const std::string uri = [] {
    const std::string path = std::string(g_get_tmp_dir()) + "/dropped.txt";
    g_file_set_contents(path.c_str(), "dropped", -1, nullptr);
    std::unique_ptr<char, decltype(&g_free)> text(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
    return std::string(text.get());
  }();
  return uri;
}

void give_file(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  const char* files[] = {dropped_file().c_str(), nullptr};
  gtk_selection_data_set_uris(data, const_cast<char**>(files));
}

// A window at (x, y) from which a file can be dragged.
struct DragSource {
  GtkWidget* window = nullptr;
  std::atomic<int> drags_ended{0};

  DragSource(int x, int y) {
    on_main<bool>([&] {
      window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      GtkWidget* area = gtk_event_box_new();
      gtk_container_add(GTK_CONTAINER(window), area);
      static const GtkTargetEntry uris{const_cast<char*>("text/uri-list"), 0, 0};
      gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uris, 1, GDK_ACTION_COPY);
      g_signal_connect(area, "drag-data-get", G_CALLBACK(give_file), nullptr);
      g_signal_connect(area, "drag-end", G_CALLBACK(drag_ended), this);
      gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
      gtk_window_move(GTK_WINDOW(window), x, y);
      gtk_widget_show_all(window);
      return true;
    });
  }
  static void drag_ended(GtkWidget*, GdkDragContext*, gpointer self) {
    ++static_cast<DragSource*>(self)->drags_ended;
  }
  ~DragSource() {
    on_main<bool>([&] {
      gtk_widget_destroy(window);
      return true;
    });
  }
};

// The centre of a widget's window on the screen, once it is mapped.
std::optional<std::pair<int, int>> centre_of(GtkWidget* widget) {
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (!surface || !gtk_widget_get_mapped(widget)) return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_origin(surface, &x, &y);
  return std::pair{x + gtk_widget_get_allocated_width(widget) / 2,
                   y + gtk_widget_get_allocated_height(widget) / 2};
}

TEST(FileDrops, OnTheWindowTakesThemOffThePageGetsThem) {
  LoopbackServer server;
  server.serve("/drop.html", "text/html",
               page_with_script(R"js(
const who = new URLSearchParams(location.search).get('w');
document.addEventListener('dragover', (e) => e.preventDefault());
document.addEventListener('drop', (e) => {
  e.preventDefault();
  report('dropped-' + who, [...e.dataTransfer.types]);
});
report('ready-' + who, true);)js",
                                "<div style=\"height:100vh\"></div>"));
  auto open = [&](const std::string& who, bool file_drop) {
    framework::WindowSettings settings;
    settings.label = "drop-" + who;
    settings.page = framework::WindowPage::external(server.origin() + "/drop.html?w=" + who);
    settings.inner_size = {300, 240};
    settings.file_drop = file_drop;
    auto built = app()->build_window(settings);
    EXPECT_TRUE(built) << (built ? "" : built.error());
    return built ? *built : nullptr;
  };
  WindowHandle on = open("on", true), off = open("off", false);
  ASSERT_TRUE(on && off);
  ASSERT_EQ(wait_report("ready-on"), Json(true));
  ASSERT_EQ(wait_report("ready-off"), Json(true));
  dropped_file();
  DragSource source(20, 20);
  auto place = [&](const WindowHandle& window, int x, int y) {
    on_main<bool>([&] {
      gtk_window_move(web_window(window).gtk_window(), x, y);
      return true;
    });
  };
  place(on, 400, 20);
  place(off, 400, 400);
  auto centre = [](GtkWidget* widget) {
    std::optional<std::pair<int, int>> at;
    EXPECT_TRUE(eventually([&] { return (at = centre_of(widget)).has_value(); }));
    return at.value_or(std::pair{0, 0});
  };
  const auto source_at = centre(source.window);
  const auto on_at = centre(GTK_WIDGET(web_window(on).web_view()));
  const auto off_at = centre(GTK_WIDGET(web_window(off).web_view()));

  ASSERT_TRUE(drag_pointer(source_at, on_at));
  ASSERT_TRUE(eventually([&] { return source.drags_ended == 1; }));
  ASSERT_TRUE(drag_pointer(source_at, off_at));
  auto types = wait_report("dropped-off");
  ASSERT_TRUE(types);
  EXPECT_TRUE(std::ranges::count(*types, Json("text/uri-list")) == 1) << *types;
  EXPECT_EQ(wait_report("dropped-on", std::chrono::seconds(0)), std::nullopt);
  EXPECT_EQ(on->current_url(), Result<std::string>(server.origin() + "/drop.html?w=on"));
  on->close();
  off->close();
}

}  // namespace
}  // namespace orvik::test
