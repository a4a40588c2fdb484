// The real program, built for the local test service, on a virtual display with a window
// manager: the splash, the page's readiness, the main window, and the offline page while the
// service is down. Screenshots of each land in the test's output folder.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell_e2e/shell_run.h"

namespace orvik::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using e2e::eventually;
using e2e::run;
using orvik::testing::read_file;

const fs::path output_dir = ORVIK_E2E_OUTPUT;

struct XWindow {
  std::string id;
  int width = 0, height = 0;
};

// The viewable top-level windows titled `title`.
std::vector<XWindow> viewable_windows(const std::string& title) {
  std::vector<XWindow> found;
  const std::regex line("^\\s*(0x[0-9a-f]+) \"" + title + "\": \\(.*\\)\\s+(\\d+)x(\\d+)\\+");
  std::istringstream tree(run({"xwininfo", "-root", "-tree"}));
  for (std::string text; std::getline(tree, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    if (run({"xwininfo", "-id", m[1]}).find("Map State: IsViewable") == std::string::npos) continue;
    found.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
  }
  return found;
}

bool splash_on_screen() {
  for (const auto& w : viewable_windows("Quorvel"))
    if (w.width == 640 && w.height == 400) return true;
  return false;
}

bool main_window_on_screen() {
  for (const auto& w : viewable_windows("Quorvel"))
    if (w.width > 640) return true;
  return false;
}

void screenshot(const std::string& name) { run({"import", "-window", "root", (output_dir / name).string()}); }

// The colour of the screen at (x, y) as six hex digits.
std::string screen_pixel(int x, int y) {
  const fs::path shot = output_dir / "probe.png";
  run({"import", "-window", "root", shot.string()});
  auto hex = run({"convert", shot.string(), "-format",
                  "%[hex:u.p{" + std::to_string(x) + "," + std::to_string(y) + "}]", "info:"});
  return hex.substr(0, 6);
}

// The splash page's warm brown: red well above blue, at a point inside the centred splash.
bool splash_painted() {
  const std::string hex = screen_pixel(400, 250);
  if (hex.size() != 6) return false;
  return std::stoi(hex.substr(0, 2), nullptr, 16) > std::stoi(hex.substr(4, 2), nullptr, 16) + 40;
}

// How many colours the screenshot `shot` has inside `area` (ImageMagick geometry WxH+X+Y).
int colours_in(const fs::path& shot, const std::string& area) {
  const std::string count =
      run({"convert", shot.string(), "-crop", area, "+repage", "-format", "%k", "info:"});
  return count.empty() ? 0 : std::stoi(count);
}

// A point on the main window's page, below anything it writes.
constexpr int page_x = 640, page_y = 700;
const std::string panel_colour = "1D6F42";
const std::string offline_colour = "0B1220";

class ShellEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(output_dir);
    e2e::make_certificates();
  }

  void start_service() {
    service.emplace(e2e::Service::Options{.pages = ORVIK_E2E_PAGES, .output = output_dir});
    service_record = service->record();
    ASSERT_EQ(service->origin(), "https://127.0.0.1:" + e2e::service_port());
  }

  void start_shell(const std::string& name) { shell.emplace(output_dir, name); }

  std::optional<std::string> gate_line() { return shell->gate_reason(); }

  std::string shell_stderr() { return shell->stderr_text(); }

  bool panel_requested() {
    return read_file(service_record).find("\"GET\", \"path\": \"/app/work?standalone=1&sv=") !=
           std::string::npos;
  }

  std::optional<e2e::Service> service;
  std::optional<e2e::Shell> shell;
  fs::path service_record;
};

TEST_F(ShellEndToEnd, SplashThenTheReadyPanelPage) {
  start_service();
  start_shell("ready");
  ASSERT_TRUE(eventually(splash_on_screen, 20s)) << shell_stderr();
  EXPECT_TRUE(eventually(splash_painted, 10s));
  screenshot("splash.png");

  ASSERT_TRUE(eventually([&] { return gate_line().has_value(); }, 20s)) << shell_stderr();
  EXPECT_EQ(gate_line(), "page ready") << shell_stderr();
  EXPECT_TRUE(panel_requested());
  ASSERT_TRUE(eventually(main_window_on_screen, 10s));
  EXPECT_TRUE(eventually([] { return !splash_on_screen(); }, 10s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == panel_colour; }, 10s));
  screenshot("main-window.png");
}

TEST_F(ShellEndToEnd, OfflinePageWhileTheServiceIsDownThenThePanel) {
  start_shell("offline");
  ASSERT_TRUE(eventually([&] { return gate_line().has_value(); }, 30s)) << shell_stderr();
  EXPECT_EQ(gate_line(), "timeout") << "the offline page never reports ready";
  ASSERT_TRUE(eventually(main_window_on_screen, 10s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == offline_colour; }, 10s));
  screenshot("offline-page.png");
  // The sign above the title is drawn from the colour emoji font: hundreds of colours, where a
  // missing glyph's box or an empty space has a handful.
  EXPECT_GE(colours_in(output_dir / "offline-page.png", "64x64+608+272"), 300)
      << "no sign drawn on the offline page (see offline-page.png)";

  start_service();
  // The offline page retries every 10 s.
  EXPECT_TRUE(eventually([&] { return panel_requested(); }, 25s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == panel_colour; }, 15s));
  screenshot("panel-after-retry.png");
}

}  // namespace
}  // namespace orvik::shell
