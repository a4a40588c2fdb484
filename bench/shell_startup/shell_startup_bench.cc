// Start-up of the shell beside a bare GTK window with one web view, in the same run:
//   - process start to the splash page's first paint (goal: within 1.2x of the bare window's);
//   - process start to the main window on screen with a panel page that reports ready at once
//     (goal: the gate's first check, about 1.5 s), beside the bare window painting that page;
//   - resident memory of the UI process after start (goal: within 1.2x), with the web
//     processes counted separately.
// Paint is seen from outside, the same way for both: the screen's pixel at a point of the page
// is polled until it takes the page's colour.
//
// Run: scripts/with-display build/bench/shell_startup/shell_startup_bench [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Rgb {
  int r, g, b;
};

Display* display() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

Rgb pixel(int x, int y) {
  Display* d = display();
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {0, 0, 0};
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The splash page's warm brown; the bench panel page's green.
bool is_splash(Rgb c) { return c.r > c.b + 40; }
bool is_panel(Rgb c) { return c.r == 0x1D && c.g == 0x6F && c.b == 0x42; }

pid_t spawn(std::vector<std::string> args, std::vector<std::string> env = {}, int stdin_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Seconds from `start` until `seen` holds at (x, y), or none within 30 s.
std::optional<double> time_until(Clock::time_point start, int x, int y, bool (*seen)(Rgb)) {
  while (Clock::now() - start < 30s) {
    if (seen(pixel(x, y))) return std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

long status_kib(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

std::vector<pid_t> descendants(pid_t root) {
  std::vector<pid_t> found{root};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(stat)), {});
      auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      char state;
      pid_t parent;
      rest >> state >> parent;
      if (parent == found[i]) found.push_back(std::stoi(name));
    }
  }
  found.erase(found.begin());
  return found;
}

struct Memory {
  double ui_mib = 0, web_mib = 0;
};

Memory memory_of(pid_t pid) {
  Memory m;
  m.ui_mib = status_kib(pid, "VmRSS") / 1024.0;
  for (pid_t child : descendants(pid)) m.web_mib += status_kib(child, "VmRSS") / 1024.0;
  return m;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Series {
  std::vector<double> shell, bare;
  void print(const char* what, const char* unit) const {
    double s = median(shell), b = median(bare);
    std::printf("%-44s shell %8.3f %s   bare %8.3f %s   ratio %.2f\n", what, s, unit, b, unit,
                b > 0 ? s / b : 0);
  }
};

// The same render settings the shell gives itself, so the ratio is the shell's own cost.
const std::vector<std::string> render_env{"WEBKIT_DISABLE_DMABUF_RENDERER=1",
                                          "WEBKIT_DISABLE_COMPOSITING_MODE=1"};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (display() == nullptr) {
    std::fprintf(stderr, "no display: run under scripts/with-display\n");
    return 1;
  }
  const std::string shell = ORVIK_BENCH_SHELL;
  const std::string bare = ORVIK_BENCH_BARE;
  const fs::path certs = ORVIK_BENCH_CERT_DIR;
  const std::string panel =
      std::string("https://127.0.0.1:") + ORVIK_BENCH_PORT + "/app/work?standalone=1&sv=9.11.0.12";
  const std::string splash_page = "file://" + std::string(ORVIK_BENCH_ASSETS) + "/splash.html";

  if (std::system(
          ("python3 " ORVIK_BENCH_SERVICE " --make-certs " + certs.string() + " >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "the test service could not make its certificates\n");
    return 1;
  }
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  pid_t service =
      spawn({"python3", ORVIK_BENCH_SERVICE, "--cert", (certs / "server.pem").string(), "--key",
             (certs / "server.key").string(), "--pages", ORVIK_BENCH_PAGES, "--port", ORVIK_BENCH_PORT},
            {}, pipe_fds[0]);
  close(pipe_fds[0]);
  std::this_thread::sleep_for(1s);

  Series splash, main_window, ui_memory, web_memory;
  for (int run = 0; run < runs; ++run) {
    // Splash: the shell's own splash against the bare window showing the same page.
    {
      auto start = Clock::now();
      pid_t pid = spawn({shell}, {"LANG=C.UTF-8"});
      auto painted = time_until(start, 400, 250, is_splash);
      auto shown = time_until(start, 640, 700, is_panel);
      std::this_thread::sleep_for(1s);
      Memory m = memory_of(pid);
      end(pid);
      if (painted) splash.shell.push_back(*painted);
      if (shown) main_window.shell.push_back(*shown);
      ui_memory.shell.push_back(m.ui_mib);
      web_memory.shell.push_back(m.web_mib);
    }
    {
      auto start = Clock::now();
      pid_t pid = spawn({bare, "splash", splash_page}, render_env);
      auto painted = time_until(start, 400, 250, is_splash);
      end(pid);
      if (painted) splash.bare.push_back(*painted);
    }
    {
      auto start = Clock::now();
      pid_t pid = spawn({bare, "page", panel, (certs / "server.pem").string()}, render_env);
      auto shown = time_until(start, 640, 700, is_panel);
      std::this_thread::sleep_for(1s);
      Memory m = memory_of(pid);
      end(pid);
      if (shown) main_window.bare.push_back(*shown);
      ui_memory.bare.push_back(m.ui_mib);
      web_memory.bare.push_back(m.web_mib);
    }
    std::this_thread::sleep_for(300ms);
  }
  close(pipe_fds[1]);
  end(service);

  std::printf("medians of %d runs (seconds from process start; MiB resident)\n", runs);
  splash.print("splash first paint", "s");
  main_window.print("main window with a ready page on screen", "s");
  ui_memory.print("UI process resident memory", "MiB");
  web_memory.print("web processes resident memory (separate)", "MiB");
  std::printf(
      "goals: splash ratio <= 1.2; main window at the gate's first check, 1.5 s after set-up; "
      "UI memory ratio <= 1.2\n");
  return 0;
}
