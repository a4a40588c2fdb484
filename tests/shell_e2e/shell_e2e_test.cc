// The real program, built for the local test service, on a virtual display with a window
// manager: the splash, the page's readiness, the main window, and the offline page while the
// service is down. Screenshots of each land in the test's output folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace orvik::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path output_dir = ORVIK_E2E_OUTPUT;
const fs::path cert_dir = ORVIK_E2E_CERT_DIR;
const std::string port = ORVIK_E2E_PORT;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls `done` until it holds or `limit` has passed; gives whether it held.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

// A child process with its standard input on a pipe (closing it ends the test service) and its
// output in files.
class Child {
 public:
  Child(std::vector<std::string> args, const fs::path& out, const fs::path& err,
        std::vector<std::string> extra_env = {}) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    stdin_ = pipe_fds[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = std::move(extra_env);
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Child() { stop(); }

  void stop() {
    if (pid_ <= 0) return;
    close(stdin_);
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

std::string run(std::vector<std::string> command) {
  const std::string program = command.front();
  command.erase(command.begin());
  auto done = platform::run_process(program, command);
  return done ? done->out : "";
}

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

// A point on the main window's page, below anything it writes.
constexpr int page_x = 640, page_y = 700;
const std::string panel_colour = "1D6F42";
const std::string offline_colour = "0B1220";

class ShellEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(output_dir);
    fs::create_directories(cert_dir);
    run({"python3", ORVIK_E2E_SERVICE, "--make-certs", cert_dir.string()});
  }

  void start_service() {
    service_record = output_dir / "requests.jsonl";
    fs::remove(service_record);
    const fs::path origin_file = output_dir / "origin";
    fs::remove(origin_file);
    service.emplace(
        std::vector<std::string>{"python3", ORVIK_E2E_SERVICE, "--cert", (cert_dir / "server.pem").string(),
                                 "--key", (cert_dir / "server.key").string(), "--pages", ORVIK_E2E_PAGES,
                                 "--port", port, "--record", service_record.string(), "--origin-file",
                                 origin_file.string()},
        output_dir / "service.out", output_dir / "service.err");
    ASSERT_TRUE(eventually([&] { return fs::exists(origin_file); }, 20s))
        << read_file(output_dir / "service.err");
    ASSERT_EQ(read_file(origin_file), "https://127.0.0.1:" + port + "\n");
  }

  void start_shell(const std::string& name) {
    shell_err = output_dir / (name + ".stderr");
    shell.emplace(std::vector<std::string>{ORVIK_E2E_SHELL}, output_dir / (name + ".stdout"), shell_err,
                  std::vector<std::string>{"LANG=C.UTF-8", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
  }

  std::optional<std::string> gate_line() {
    std::smatch m;
    static const std::regex line("splash: closed after \\d+ ms \\(([a-z ]+)\\)\n");
    const std::string err = read_file(shell_err);
    if (std::regex_search(err, m, line)) return m[1];
    return std::nullopt;
  }

  bool panel_requested() {
    return read_file(service_record).find("\"GET\", \"path\": \"/app/work?standalone=1&sv=") !=
           std::string::npos;
  }

  std::optional<Child> service;
  std::optional<Child> shell;
  fs::path service_record, shell_err;
};

TEST_F(ShellEndToEnd, SplashThenTheReadyPanelPage) {
  start_service();
  start_shell("ready");
  ASSERT_TRUE(eventually(splash_on_screen, 20s)) << read_file(shell_err);
  EXPECT_TRUE(eventually(splash_painted, 10s));
  screenshot("splash.png");

  ASSERT_TRUE(eventually([&] { return gate_line().has_value(); }, 20s)) << read_file(shell_err);
  EXPECT_EQ(gate_line(), "page ready") << read_file(shell_err);
  EXPECT_TRUE(panel_requested());
  ASSERT_TRUE(eventually(main_window_on_screen, 10s));
  EXPECT_TRUE(eventually([] { return !splash_on_screen(); }, 10s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == panel_colour; }, 10s));
  screenshot("main-window.png");
}

TEST_F(ShellEndToEnd, OfflinePageWhileTheServiceIsDownThenThePanel) {
  start_shell("offline");
  ASSERT_TRUE(eventually([&] { return gate_line().has_value(); }, 30s)) << read_file(shell_err);
  EXPECT_EQ(gate_line(), "timeout") << "the offline page never reports ready";
  ASSERT_TRUE(eventually(main_window_on_screen, 10s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == offline_colour; }, 10s));
  screenshot("offline-page.png");

  start_service();
  // The offline page retries every 10 s.
  EXPECT_TRUE(eventually([&] { return panel_requested(); }, 25s));
  EXPECT_TRUE(eventually([] { return screen_pixel(page_x, page_y) == panel_colour; }, 15s));
  screenshot("panel-after-retry.png");
}

}  // namespace
}  // namespace orvik::shell
