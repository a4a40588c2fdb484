// opt_scan_junk through the headless dispatcher, its answer written as the page would get it,
// beside `du -sbc` over the same five folders through the process runner. Both stat every entry
// once; the scan also builds and writes 100,100 JSON objects. Rounds of the two alternate in one
// run after one warm-up each, and the medians and their ratio are printed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "pc_optimizer/pc_optimizer_commands.h"
#include "pc_optimizer/pc_optimizer_frame.h"
#include "platform/environment.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using namespace orvik;

// Odd, so median() lands on a real middle sample: 7 / 2 gives index 3 of seven sorted times.
constexpr int rounds = 7;
constexpr double goal_ratio = 1.5;
constexpr std::size_t temp_files = 40000, files_per_folder = 20000, cache_folders = 100;
// 40,000 + 3 * 20,000 + 100 = 100,100. Each cache folder counts as one entry, since it is made
// empty. main() holds the scan's entry count against this sum.
constexpr std::size_t total_entries = temp_files + 3 * files_per_folder + cache_folders;

struct Tree {
  fs::path root = JUNK_TREE;
  // Members are initialised in the order they are declared, so `root` must stay first and `home`
  // ahead of `cache`.
  fs::path tmp = root / "tmp", home = root / "home", cache = home / ".cache", logs = root / "logs",
           thumbnails = root / "thumbnails", browser = root / "browser";
  // One list serves the making of the folders, du's arguments and own_lengths(), which keeps the
  // compared totals over the same folders. `home` is left out; only its `.cache` is measured.
  std::vector<std::string> sources() const { return {tmp, cache, logs, thumbnails, browser}; }
};

// Files of 0 to 4 KiB, sized without writing a block: `size` and `du -b` both count apparent sizes.
void make_files(const fs::path& folder, std::size_t count, std::mt19937& random) {
  std::uniform_int_distribution<off_t> size(0, 4096);
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path file = folder / ("junk-" + std::to_string(i) + ".bin");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A failed open skips ftruncate. Either failure is printed and the loop goes on, so a short
    // tree shows up later as a wrong entry count.
    if (fd < 0 || ftruncate(fd, size(random)) != 0) std::perror(file.c_str());
    if (fd >= 0) close(fd);
  }
}

// Made once; later runs find it complete and use it as it is.
void make_tree_once(const Tree& tree) {
  // The marker lies in the root, outside the five measured folders, so neither side counts it. It
  // records nothing about the counts above: after changing them, delete the tree to have it made
  // again.
  const fs::path complete = tree.root / "complete";
  if (fs::exists(complete)) return;
  fs::remove_all(tree.root);
  for (const auto& folder : tree.sources()) fs::create_directories(folder);
  // The fixed seed gives the same run of random numbers each time the tree is made.
  std::mt19937 random(17);
  make_files(tree.tmp, temp_files, random);
  for (const auto& folder : {tree.logs, tree.thumbnails, tree.browser})
    make_files(folder, files_per_folder, random);
  for (std::size_t i = 0; i < cache_folders; ++i)
    fs::create_directory(tree.cache / ("cache-" + std::to_string(i)));
  // Written last, so an interrupted build leaves no marker and the next run clears the remains and
  // starts over.
  std::fclose(std::fopen(complete.c_str(), "w"));
}

double time_ms(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's list keeps its round order. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// du's total includes the length of each folder named on its command line, while the scan reports
// only what lies inside. This sum makes up the difference; a folder that cannot be read adds
// nothing.
std::uint64_t own_lengths(const std::vector<std::string>& folders) {
  std::uint64_t total = 0;
  for (const auto& folder : folders) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
  }
  return total;
}

}  // namespace

int main() {
  const Tree tree;
  std::printf("making the tree under %s (once)\n", tree.root.c_str());
  make_tree_once(tree);
  (void)platform::set_env_var("TMPDIR", tree.tmp.native());
  (void)platform::set_env_var("HOME", tree.home.native());
  (void)platform::set_env_var("LOGS_DIR", tree.logs.native());
  (void)platform::set_env_var("THUMBNAILS_DIR", tree.thumbnails.native());
  (void)platform::set_env_var("BROWSER_CACHE_DIR", tree.browser.native());
  (void)platform::unset_env_var("RECYCLE_BIN");

  const std::string panel = "https://panel.orvik.example/app/pc-optimizer?standalone=1&sv=9.11.0.12";
  auto table = std::make_shared<framework::CommandTable>();
  pc_optimizer::register_pc_optimizer_commands(*table, panel);
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  pc_optimizer::register_pc_optimizer_state(*app, panel);

  std::vector<std::string> du_args = {"-sbc"};
  for (const auto& folder : tree.sources()) du_args.push_back(folder);

  std::string answer_text;
  std::string du_out;
  // The answer of the round before is let go outside the timing: freeing it is not the scan's job.
  auto scan = [&] {
    auto result = app->invoke_text("opt_scan_junk");
    answer_text = result ? std::move(*result) : "";
  };
  auto timed_scan = [&] {
    // Assigning a new string gives the old buffer back here; clear() would keep it, to be freed
    // inside the timed scan.
    answer_text = std::string();
    return time_ms(scan);
  };
  auto du = [&] {
    auto ran = platform::run_process("du", du_args);
    du_out = ran ? ran->out : "";
  };

  // Warm-up of both, with the times thrown away.
  timed_scan();
  time_ms(du);
  std::vector<double> scan_ms, du_ms;
  for (int round = 0; round < rounds; ++round) {
    scan_ms.push_back(timed_scan());
    du_ms.push_back(time_ms(du));
  }

  const Json answer = parse_json_text(answer_text);
  const std::size_t answer_bytes = answer_text.size();
  std::uint64_t sizes = 0;
  const std::size_t entries = answer.contains("junk") ? answer["junk"].size() : 0;
  if (entries) {
    for (const auto& item : answer["junk"]) sizes += item["size"].get<std::uint64_t>();
  }
  // Starting two from the end steps over the closing newline. For "5\t/a\n12\ttotal\n" (14
  // characters) the search starts at 12 and finds the newline at 4, leaving "12\ttotal\n". With
  // empty output the start wraps round, nothing is found and the line is empty.
  const std::size_t last_line = du_out.rfind('\n', du_out.size() - 2);
  const std::string total_line = du_out.substr(last_line == std::string::npos ? 0 : last_line + 1);
  // Parsing stops at the tab before "total"; an empty line gives 0.
  const std::uint64_t du_total = std::strtoull(total_line.c_str(), nullptr, 10);
  const std::uint64_t expected_total = sizes + own_lengths(tree.sources());
  // The timings compare like with like only if the entry count, du's closing line and the byte
  // totals all agree.
  const bool same_job =
      entries == total_entries && total_line.ends_with("\ttotal\n") && du_total == expected_total;

  std::printf("entries %zu (want %zu), answer %zu bytes\n", entries, total_entries, answer_bytes);
  std::printf("du total %llu, sizes + the five folders' own lengths %llu: %s\n",
              static_cast<unsigned long long>(du_total), static_cast<unsigned long long>(expected_total),
              same_job ? "the same job" : "NOT THE SAME JOB");
  std::printf("%d rounds, medians:\n", rounds);
  std::printf("  opt_scan_junk + JSON text  %8.1f ms\n", median(scan_ms));
  std::printf("  du -sbc                    %8.1f ms\n", median(du_ms));
  const double ratio = median(scan_ms) / median(du_ms);
  std::printf("  ratio %.2fx du (goal: at most %.1fx) %s\n", ratio, goal_ratio,
              ratio <= goal_ratio ? "met" : "NOT MET");
  // The exit code reports whether both did the same job; a missed ratio is only printed.
  return same_job ? 0 : 1;
}
