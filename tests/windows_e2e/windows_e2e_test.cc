// The real program's windows under a window manager, driven through its panel page: a window
// shown by the gate command before readiness has no focus, "size" centres at the new size, huge
// titles leave the program up, the engine's own downloads write nothing, and the web processes
// run inside bubblewrap where it can start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "shell_e2e/shell_run.h"

namespace orvik::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::eventually;
using e2e::run;
using nlohmann::json;
using orvik::testing::read_file;

const fs::path output_dir = ORVIK_E2E_OUTPUT;
constexpr int screen_width = 1280, screen_height = 800;

// The X window of the main window, once it is on screen: the viewable "Quorvel" wider than the
// 640 pixels of the splash.
std::optional<std::string> main_window_id() {
  const std::regex line("^\\s*(0x[0-9a-f]+) \"Quorvel\": \\(.*\\)\\s+(\\d+)x(\\d+)\\+");
  std::istringstream tree(run({"xwininfo", "-root", "-tree"}));
  for (std::string text; std::getline(tree, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line) || std::stoi(m[2]) == 640) continue;
    if (run({"xwininfo", "-id", m[1]}).find("Map State: IsViewable") != std::string::npos) return m[1];
  }
  return std::nullopt;
}

bool has_state(const std::string& window, const std::string& state) {
  return run({"xprop", "-id", window, "_NET_WM_STATE"}).find(state) != std::string::npos;
}

// Where the window and its frame are on the screen.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;       // the client area
  int left = 0, right = 0, top = 0, bottom = 0;  // the frame around it

  int frame_centre_x() const { return x - left + (left + width + right) / 2; }
  int frame_centre_y() const { return y - top + (top + height + bottom) / 2; }
};

Placement placement(const std::string& window) {
  Placement p;
  const std::string info = run({"xwininfo", "-id", window});
  auto field = [&](const std::string& name) {
    std::smatch m;
    return std::regex_search(info, m, std::regex(name + ":\\s+(-?\\d+)")) ? std::stoi(m[1]) : -1;
  };
  p.x = field("Absolute upper-left X");
  p.y = field("Absolute upper-left Y");
  p.width = field("Width");
  p.height = field("Height");
  std::smatch m;
  const std::string extents = run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  if (std::regex_search(extents, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) {
    p.left = std::stoi(m[1]);
    p.right = std::stoi(m[2]);
    p.top = std::stoi(m[3]);
    p.bottom = std::stoi(m[4]);
  }
  return p;
}

// Every file under `folder` whose name starts with `stem`.
std::vector<fs::path> files_named(const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(stem)) found.push_back(it->path());
  }
  return found;
}

// The processes that descend from this one, by process id, with their command names.
std::map<int, std::string> descendants() {
  std::map<int, std::pair<int, std::string>> all;  // pid: parent, name
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file(entry.path() / "stat");
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    all[std::stoi(name)] = {parent, stat.substr(open + 1, close - open - 1)};
  }
  std::map<int, std::string> found;
  for (const auto& [pid, info] : all) {
    for (int up = info.first; up > 1 && all.contains(up); up = all[up].first) {
      if (up == getpid()) {
        found[pid] = info.second;
        break;
      }
    }
  }
  return found;
}

// The program on its test panel, which runs each step the test writes into the service's script.
class WindowsEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(output_dir);
    e2e::make_certificates();
  }

  void start(const std::string& name, json extra_answers = json::object()) {
    script_file = output_dir / (name + ".script.json");
    answers = std::move(extra_answers);
    write_script();
    service.emplace(e2e::Service::Options{
        .pages = ORVIK_E2E_PAGES, .output = output_dir, .name = name, .script = script_file});
    shell.emplace(output_dir, name);
  }

  // Has the page run `step` ({cmd, args, fill} or {eval}) and gives its report.
  json step(json what, std::chrono::seconds within = 30s) {
    what["id"] = ++last_id;
    answers["/windows-e2e/step"] = json::array({{{"status", 200}, {"body", what.dump()}}});
    write_script();
    std::optional<json> report;
    EXPECT_TRUE(eventually([&] { return (report = find_report(last_id)).has_value(); }, within))
        << what.dump().substr(0, 200) << "\n"
        << shell->stderr_text();
    return report.value_or(json());
  }

  json invoke(const std::string& command, json args = json::object(), json fill = json::object()) {
    return step({{"cmd", command}, {"args", std::move(args)}, {"fill", std::move(fill)}});
  }

  std::string main_window() {
    std::optional<std::string> id;
    EXPECT_TRUE(eventually([&] { return (id = main_window_id()).has_value(); }, 20s)) << shell->stderr_text();
    return id.value_or("");
  }

  std::optional<e2e::Service> service;
  std::optional<e2e::Shell> shell;

 private:
  void write_script() {
    const fs::path part = script_file.string() + ".part";
    std::ofstream(part) << json{{"generation", last_id}, {"answers", answers}}.dump();
    fs::rename(part, script_file);
  }

  std::optional<json> find_report(int id) const {
    std::istringstream lines(read_file(service->record()));
    for (std::string line; std::getline(lines, line);) {
      const json request = json::parse(line, nullptr, false);
      if (!request.is_object() || request.value("path", "") != "/windows-e2e/report") continue;
      json body = json::parse(request.value("body", ""), nullptr, false);
      if (body.is_object() && body.value("id", 0) == id) return body;
    }
    return std::nullopt;
  }

  fs::path script_file;
  json answers;
  int last_id = 0;
};

const json answered_null = json{{"answer", nullptr}};

json without_id(json report) {
  report.erase("id");
  return report;
}

TEST_F(WindowsEndToEnd, ShownByTheGateCommandWithoutTheFocusThenFocusedByTheGate) {
  start("gate-show");
  EXPECT_EQ(without_id(invoke("orvik_gate_show")), answered_null);
  const std::string window = main_window();
  ASSERT_FALSE(window.empty());
  // The window manager would have given it the focus by now.
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(has_state(window, "_NET_WM_STATE_FOCUSED")) << run({"xprop", "-id", window});
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(without_id(invoke("orvik_app_ready")), answered_null);
  ASSERT_TRUE(eventually([&] { return shell->gate_reason().has_value(); }, 20s));
  EXPECT_EQ(shell->gate_reason(), "page ready");
  EXPECT_TRUE(eventually([&] { return has_state(window, "_NET_WM_STATE_FOCUSED"); }, 10s))
      << run({"xprop", "-id", window});
}

TEST_F(WindowsEndToEnd, SizeFromMaximizedCentresAtTheNewSize) {
  start("size");
  EXPECT_EQ(without_id(invoke("orvik_gate_show")), answered_null);
  const std::string window = main_window();
  ASSERT_FALSE(window.empty());
  for (auto [width, height] : {std::pair{640, 400}, std::pair{800, 500}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(without_id(invoke("orvik_window_ctl", {{"op", "maximize"}})), answered_null);
    ASSERT_TRUE(eventually([&] { return has_state(window, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s));
    EXPECT_EQ(without_id(invoke("orvik_window_ctl", {{"op", "size"}, {"width", width}, {"height", height}})),
              answered_null);
    Placement p;
    const bool sized = eventually(
        [&] {
          p = placement(window);
          return p.width == width && p.height == height &&
                 std::abs(p.frame_centre_x() - screen_width / 2) <= 4 &&
                 std::abs(p.frame_centre_y() - screen_height / 2) <= 4;
        },
        10s);
    EXPECT_TRUE(sized) << "client " << p.width << "x" << p.height << " at " << p.x << "," << p.y << ", frame "
                       << p.left << "/" << p.right << "/" << p.top << "/" << p.bottom << ", frame centre "
                       << p.frame_centre_x() << "," << p.frame_centre_y();
  }
}

TEST_F(WindowsEndToEnd, HugeTitlesAreCutAndTheProgramStaysUp) {
  start("huge-title");
  const std::string page = service->origin() + "/app/work/blank.html";
  for (auto [label, mebibytes] :
       {std::pair{"orvik-battle-title20", 20}, std::pair{"orvik-battle-title64", 64}}) {
    SCOPED_TRACE(label);
    const json report = invoke("orvik_open_window", {{"url", page}, {"label", label}},
                               {{"title", json::array({"x", mebibytes << 20})}});
    EXPECT_EQ(without_id(report), answered_null);
  }
  // Still answering, and both windows carry the first 4096 characters of their titles.
  EXPECT_EQ(without_id(invoke("orvik_window_ctl", {{"op", "sideways"}})),
            (json{{"error", "orvik_window_ctl: unknown op"}}));
  const std::string cut = "\"" + std::string(4096, 'x') + "\"";
  std::size_t windows = 0;
  EXPECT_TRUE(eventually(
      [&] {
        std::istringstream tree(run({"xwininfo", "-root", "-tree"}));
        windows = 0;
        for (std::string line; std::getline(tree, line);) windows += line.find(cut) != std::string::npos;
        return windows == 2;
      },
      10s))
      << windows << " windows with the cut title";
}

TEST_F(WindowsEndToEnd, DownloadsTheEngineStartsAreCancelled) {
  start(
      "downloads",
      {{"/files/orvik-e2e-attachment",
        json::array({{{"status", 200},
                      {"body", "saved by a download"},
                      {"headers",
                       {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"orvik-e2e-attachment.bin\""}}}}})}});
  const json started = step({{"eval", R"js(
    const frame = document.createElement("iframe");
    frame.src = "/files/orvik-e2e-attachment";
    document.body.append(frame);
    const link = document.createElement("a");
    link.href = "/files/orvik-e2e-anchor.txt";
    link.download = "orvik-e2e-anchor.txt";
    document.body.append(link);
    link.click();
  )js"}});
  EXPECT_EQ(without_id(started), answered_null);
  const std::string origin = service->origin();
  for (const std::string path : {"/files/orvik-e2e-attachment", "/files/orvik-e2e-anchor.txt"}) {
    EXPECT_TRUE(eventually(
        [&] {
          return shell->stderr_text().find("web view download cancelled: " + origin + path + "\n") !=
                 std::string::npos;
        },
        15s))
        << shell->stderr_text();
  }
  std::this_thread::sleep_for(1s);  // a file being written would show by now
  for (const char* variable : {"HOME", "TMPDIR"}) {
    const char* folder = std::getenv(variable);
    ASSERT_NE(folder, nullptr) << variable;
    EXPECT_EQ(files_named(folder, "orvik-e2e-"), std::vector<fs::path>{}) << variable;
  }
}

TEST_F(WindowsEndToEnd, WebProcessesRunInsideBubblewrapWhereItCanStart) {
  const auto probe = platform::run_process(
      "/usr/bin/bwrap",
      std::vector<std::string>{"--unshare-user-try", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                               "--unshare-net", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc",
                               "--dev", "/dev", "true"});
  const bool sandbox_can_start = probe && probe->success();
  start("sandbox");
  EXPECT_EQ(without_id(invoke("orvik_window_ctl", {{"op", "sideways"}})),
            (json{{"error", "orvik_window_ctl: unknown op"}}));
  const bool said_off = shell->stderr_text().find("web process sandbox off: ") != std::string::npos;
  if (!sandbox_can_start) {
    EXPECT_TRUE(said_off) << shell->stderr_text();
    GTEST_SKIP() << "bubblewrap cannot start here; the program said so and runs without the sandbox";
  }
  EXPECT_FALSE(said_off) << shell->stderr_text();
  // Every web process (one each for the splash and the main window) has bubblewrap above it.
  const auto below = descendants();
  int web_processes = 0, sandboxed = 0;
  for (const auto& [pid, name] : below) {
    if (name != "WebKitWebProces") continue;  // the kernel keeps 15 characters of the name
    ++web_processes;
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    std::smatch m;
    if (!std::regex_search(status, m, std::regex("PPid:\\s+(\\d+)"))) continue;
    for (int up = std::stoi(m[1]); below.contains(up);) {
      if (below.at(up) == "bwrap") {
        ++sandboxed;
        break;
      }
      const std::string parent = read_file("/proc/" + std::to_string(up) + "/status");
      if (!std::regex_search(parent, m, std::regex("PPid:\\s+(\\d+)"))) break;
      up = std::stoi(m[1]);
    }
  }
  EXPECT_GE(web_processes, 2);
  EXPECT_EQ(sandboxed, web_processes);
}

}  // namespace
}  // namespace orvik::shell
