// A 64 MiB update streamed from a real page: orvik_update_begin, then 1 MiB of file bytes per
// orvik_update_chunk (base64 text, with the progress event after each), beside the framework's
// raw command road carrying the same chunk texts to a command that answers null at once. Rounds
// of the two alternate in one run; the page times them and reports the figures here.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/command_table.h"
#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "sendal/download_commands.h"
#include "sendal/download_slot.h"

namespace {

using namespace orvik;
using namespace orvik::framework;

// Serves a page that times two command roads into the app and sends its timings back as one last
// command. The page is built as text with these constants filled in, so both sides agree on the
// number and size of chunks. main registers the commands and opens the window; from then on the
// page's script drives the run. Its closing bench_report call prints the table and ends the app,
// on success and on a script error alike.
constexpr int chunk_count = 64;
constexpr int chunk_bytes = 1 << 20;
constexpr int rounds = 3;
// Compared with the unrounded share, so 0.796 prints as 0.80 and still counts as missed.
constexpr double goal_share = 0.8;

std::string bench_page() {
  // Doubled braces come out of fmt as single ones; only {0} to {3} are filled in. Random bytes are
  // drawn 65536 at a time because getRandomValues refuses more per call, and the text is built in
  // pieces to keep the argument list of apply short. One chunk, 1,398,104 characters in base64, is
  // reused for all calls, so making it is never timed. Four untimed sink calls come first, and the
  // 100 ms pause before the report leaves time for late progress events.
  return fmt::format(R"(<!doctype html><html><head><script>
const api = window.{0};
const invoke = api.core.invoke;
const chunks = {1}, chunkBytes = {2}, rounds = {3};
function randomChunk() {{
  const bytes = new Uint8Array(chunkBytes);
  for (let at = 0; at < chunkBytes; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
  let text = '';
  for (let at = 0; at < chunkBytes; at += 8192) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
  return btoa(text);
}}
(async () => {{
  const data = randomChunk();
  let progress = null;
  await api.event.listen('orvik://update-progress', (event) => {{ progress = event.payload; }});
  for (let i = 0; i < 4; i++) await invoke('bench_sink', {{data}});
  const raw = [], stream = [];
  for (let round = 0; round < rounds; round++) {{
    let start = performance.now();
    for (let i = 0; i < chunks; i++) await invoke('bench_sink', {{data}});
    raw.push(performance.now() - start);
    start = performance.now();
    await invoke('orvik_update_begin', {{filename: 'bench.AppImage', total: chunks * chunkBytes}});
    for (let i = 0; i < chunks; i++) await invoke('orvik_update_chunk', {{data}});
    stream.push(performance.now() - start);
  }}
  await new Promise((done) => setTimeout(done, 100));
  await invoke('bench_report', {{raw, stream, progress}});
}})().catch((error) => invoke('bench_report', {{error: String(error)}}));
</script></head><body></body></html>)",
                     page_api::global_name, chunk_count, chunk_bytes, rounds);
}

double megabytes_per_s(double ms) {
  // A round carries 67.1 MB of file bytes, so 500 ms gives 134.2 MB/s. The bytes are counted
  // before base64, which makes the figures lower than the text volume really moved.
  return static_cast<double>(chunk_count) * chunk_bytes / 1e6 / (ms / 1000.0);
}

void report(const Json& figures, App& app) {
  if (figures.contains("error")) {
    std::printf("the page failed: %s\n", figures["error"].get<std::string>().c_str());
    return;
  }
  std::printf("64 MiB in 1 MiB chunks (base64)   round   MB/s\n");
  const auto raw = figures["raw"].get<std::vector<double>>();
  const auto stream = figures["stream"].get<std::vector<double>>();
  // One index serves both lists because the page adds one timing to each per round.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    std::printf("  raw command road                %5zu %7.1f\n", i + 1, megabytes_per_s(raw[i]));
    std::printf("  update begin + chunks           %5zu %7.1f\n", i + 1, megabytes_per_s(stream[i]));
  }
  // The shortest time is the fastest round. The lists must not be empty, which holds while
  // `rounds` is at least 1.
  const double best_raw = megabytes_per_s(*std::min_element(raw.begin(), raw.end()));
  const double best_stream = megabytes_per_s(*std::min_element(stream.begin(), stream.end()));
  const double share = best_stream / best_raw;
  std::printf("best: raw %.1f MB/s, update %.1f MB/s; update/raw = %.2f (goal at least %.1f: %s)\n", best_raw,
              best_stream, share, goal_share, share >= goal_share ? "met" : "missed");
  // Copies the slot out, so whatever lock() returned is gone by the end of this statement and the
  // printing works on the copy.
  const auto slot = *app.states().get<sendal::UpdateSlot>()->lock();
  std::printf("last progress event: %s; file %s bytes, written %llu\n",
              to_json_text(figures["progress"]).c_str(),
              slot.path ? std::to_string(std::filesystem::file_size(*slot.path)).c_str() : "none",
              static_cast<unsigned long long>(slot.written));
}

}  // namespace

int main() {
  auto table = std::make_shared<CommandTable>();
  sendal::register_update_commands(*table);
  table->add("bench_sink", RunsOn::main_thread, [](CommandCall& call) { call.resolve(nullptr); });
  // The output is flushed and the call answered before the app is told to exit.
  table->add("bench_report", RunsOn::main_thread, [](CommandCall& call) {
    report(std::get<Json>(call.body()), *call.app());
    std::fflush(stdout);
    call.resolve(nullptr);
    call.app()->exit(0);
  });

  AppConfig config;
  config.info = {"Orvik-bench", "0", "io.orvik.bench"};
  config.handler = [table](CommandCall& call) { return dispatch(*table, call); };
  // Any named command is let through, but only from the window labelled "bench", the label given
  // in the set-up below.
  config.permission = [](const CallOrigin& origin, std::string_view command) -> Status {
    if (origin.window_label == "bench" && !command.empty()) return ok();
    return fail("Command " + std::string(command) + " not allowed by ACL");
  };
  // The slots are registered before the page is loaded, so they are in place when its script makes
  // its first call. A window that cannot be built ends the set-up with its error.
  config.setup = [](const AppHandle& app) -> Status {
    sendal::register_download_slots(*app);
    WindowSettings settings;
    settings.label = "bench";
    settings.page = WindowPage::external("about:blank");
    auto window = app->build_window(settings);
    if (!window) return fail(window.error());
    return (*window)->load_html(bench_page());
  };
  return run_gtk_app(std::move(config));
}
