// 64 MiB of zeros through base64 in a pseudo terminal: the page counts what reaches it as
// "pty-data" events (checking the total), rounds alternating with a bare read loop on libc's
// forkpty running the same script; then a round whose listener is busy 0.3 ms per event. The
// peak resident memory of this (the UI) process is taken per round.
#include <fcntl.h>
#include <fmt/format.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/command_table.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "terminal/terminal_commands.h"
#include "terminal/terminal_state.h"

namespace {

using namespace orvik;
using namespace orvik::framework;

constexpr long long input_bytes = 64LL << 20;
constexpr int rounds = 3;
constexpr double busy_ms = 0.3;
constexpr double goal_share = 0.6;

// base64 writes 76 characters a line; the terminal turns each "\n" into "\r\n".
constexpr long long base64_bytes = (input_bytes + 2) / 3 * 4;
// Rounds up, because a short last line also ends in a newline. Here 89,478,488 characters fill
// 1,177,348 lines and leave 40 characters over, so there are 1,177,349 lines and 91,833,186
// expected bytes.
constexpr long long lines = (base64_bytes + 75) / 76;
constexpr long long expected_bytes = base64_bytes + 2 * lines;

// The process id in the folder name keeps runs at the same time apart. The folder stays until the
// bench_report handler in main removes it.
std::string script_path() {
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("terminal-stream-{}", ::getpid());
  std::filesystem::create_directories(folder);
  const auto path = folder / "stream.sh";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is run.
  std::ofstream(path) << "#!/bin/sh\nhead -c 64M /dev/zero | base64\n";
  // bare_round passes the path straight to execl, which needs the execute bit.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

// Writing 5 to clear_refs makes Linux lower VmHWM to the present resident size, so the next
// peak_memory_kb covers one round only.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

long long peak_memory_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The prefix is six characters long; stoll skips the blanks after it and stops before the
    // unit.
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return -1;
}

// The same script under forkpty, read with one 16 KiB buffer until the terminal hangs up.
Json bare_round(const std::string& script) {
  reset_peak_memory();
  const auto start = std::chrono::steady_clock::now();
  winsize size{30, 100, 0, 0};
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::execl(script.c_str(), script.c_str(), nullptr);
    ::_exit(127);
  }
  if (pid < 0) return {{"error", "forkpty failed"}};
  std::vector<char> buffer(16384);
  long long bytes = 0, reads = 0;
  // On Linux a read from the master fails with EIO once the last user of the terminal side is
  // gone, so an error other than EINTR is the normal end here, as is 0.
  for (ssize_t got;
       (got = ::read(master, buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR);) {
    if (got > 0) bytes += got, ++reads;
  }
  // Taken before close and waitpid, so reaping the child is not timed; the page likewise stops its
  // clock before pty_kill.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ::close(master);
  ::waitpid(pid, nullptr, 0);
  // The keys match those pageRound returns, so the same printing code serves both kinds of round;
  // "events" here counts reads.
  return {{"ms", ms}, {"bytes", bytes}, {"events", reads}, {"peak", peak_memory_kb()}};
}

std::string bench_page(const std::string& script) {
  // Braces are doubled for fmt, and the script path goes in as JSON text so that it is a quoted
  // JavaScript string. Both listeners are in place before the first spawn. The exit event may come
  // before pty_spawn has returned the id, so such ids are kept in "exited" and the wait ends at
  // once; otherwise the exit handler ends it through "waiting". data.length counts UTF-16 units,
  // which equals bytes because base64 output is ASCII. Any exception ends up in bench_report as
  // "error".
  return fmt::format(R"(<!doctype html><html><head><script>
const api = window.{0};
const invoke = api.core.invoke;
const shell = {1}, rounds = {2}, busyMs = {3};
let count = 0, events = 0, busy = 0;
const exited = new Set(), waiting = new Map();
async function pageRound(busyFor) {{
  count = 0; events = 0; busy = busyFor;
  await invoke('bench_reset_peak');
  const start = performance.now();
  const {{id}} = await invoke('pty_spawn', {{shell}});
  await new Promise((done) => exited.has(id) ? done() : waiting.set(id, done));
  const ms = performance.now() - start;
  await invoke('pty_kill', {{id}});
  return {{ms, bytes: count, events, peak: await invoke('bench_peak')}};
}}
(async () => {{
  await api.event.listen('pty-data', (e) => {{
    count += e.payload.data.length; events++;
    if (busy) {{ const end = performance.now() + busy; while (performance.now() < end) {{}} }}
  }});
  await api.event.listen('pty-exit', (e) => {{
    exited.add(e.payload.id);
    const done = waiting.get(e.payload.id);
    if (done) done();
  }});
  const bare = [], page = [];
  for (let round = 0; round < rounds; round++) {{
    bare.push(await invoke('bench_bare'));
    page.push(await pageRound(0));
  }}
  const busyRound = await pageRound(busyMs);
  await invoke('bench_report', {{bare, page, busy: busyRound}});
}})().catch((error) => invoke('bench_report', {{error: String(error)}}));
</script></head><body></body></html>)",
                     page_api::global_name, to_json_text(Json(script)), rounds, busy_ms);
}

// Decimal megabytes: 91,833,186 bytes in 500 ms give 183.7 MB/s.
double megabytes_per_s(const Json& round) {
  return round["bytes"].get<double>() / 1e6 / (round["ms"].get<double>() / 1000.0);
}

void print_round(const char* what, std::size_t n, const Json& round) {
  const long long bytes = round["bytes"].get<long long>(), events = round["events"].get<long long>();
  std::printf(
      "  %-28s %5zu %8.1f %9lld %10.0f %10lld%s\n", what, n, megabytes_per_s(round), events,
      events > 0 ? static_cast<double>(bytes) / static_cast<double>(events) : 0.0,
      round["peak"].get<long long>(),
      bytes == expected_bytes ? "" : fmt::format("  (bytes {} != {})", bytes, expected_bytes).c_str());
}

// Takes either {error} or {bare, page, busy}. The page script pushes one bare and one page round
// per turn, so one index serves both arrays.
void report(const Json& figures) {
  if (figures.contains("error")) {
    std::printf("the page failed: %s\n", figures["error"].get<std::string>().c_str());
    return;
  }
  std::printf(
      "64 MiB through base64 (%lld bytes of output)  round     MB/s    events  bytes/event  peak KiB\n",
      expected_bytes);
  const auto& bare = figures["bare"];
  const auto& page = figures["page"];
  double best_bare = 0, best_page = 0;
  for (std::size_t i = 0; i < bare.size(); ++i) {
    print_round("bare forkpty read loop", i + 1, bare[i]);
    print_round("pty-data events to a page", i + 1, page[i]);
    // The fastest round of each kind is compared, so a single disturbed round does not decide the
    // result; the busy round stays out of it.
    best_bare = std::max(best_bare, megabytes_per_s(bare[i]));
    best_page = std::max(best_page, megabytes_per_s(page[i]));
  }
  print_round(fmt::format("listener busy {} ms/event", busy_ms).c_str(), 1, figures["busy"]);
  // The goal is tested on the unrounded share: 0.598 prints as 0.60 and still counts as missed.
  const double share = best_page / best_bare;
  std::printf("best: bare %.1f MB/s, page %.1f MB/s; page/bare = %.2f (goal at least %.1f: %s)\n", best_bare,
              best_page, share, goal_share, share >= goal_share ? "met" : "missed");
}

}  // namespace

int main() {
  const std::string script = script_path();
  auto table = std::make_shared<CommandTable>();
  terminal::register_terminal_commands(*table, {"https://panel.orvik.example/app/terminal"});
  // bare_round blocks until the script's terminal hangs up, so it runs as an async task and not on
  // the main thread.
  table->add("bench_bare", RunsOn::async_task,
             [script](CommandCall& call) { call.resolve(bare_round(script)); });
  table->add("bench_reset_peak", RunsOn::main_thread, [](CommandCall& call) {
    reset_peak_memory();
    call.resolve(nullptr);
  });
  table->add("bench_peak", RunsOn::main_thread, [](CommandCall& call) { call.resolve(peak_memory_kb()); });
  table->add("bench_report", RunsOn::main_thread, [script](CommandCall& call) {
    report(std::get<Json>(call.body()));
    // Flushed before the exit request so that the figures do not stay in the stdio buffer.
    std::fflush(stdout);
    std::filesystem::remove_all(std::filesystem::path(script).parent_path());
    call.resolve(nullptr);
    call.app()->exit(0);
  });

  AppConfig config;
  config.info = {"Orvik-bench", "0", "io.orvik.bench"};
  config.handler = [table](CommandCall& call) { return dispatch(*table, call); };
  config.permission = [](const CallOrigin& origin, std::string_view command) -> Status {
    // The label must equal the one given to the window in setup, or the page's commands are
    // refused.
    if (origin.window_label == "bench" && !command.empty()) return ok();
    return fail("Command " + std::string(command) + " not allowed by ACL");
  };
  config.setup = [script](const AppHandle& app) -> Status {
    // The terminal state is registered before the page loads, since its script starts calling
    // commands at once.
    app->states().manage(terminal::build_terminal_state());
    WindowSettings settings;
    settings.label = "bench";
    settings.page = WindowPage::external("about:blank");
    auto window = app->build_window(settings);
    if (!window) return fail(window.error());
    return (*window)->load_html(bench_page(script));
  };
  return run_gtk_app(std::move(config));
}
