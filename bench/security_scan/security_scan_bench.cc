// av_scan "custom" through the command table beside `LC_ALL=C grep -rlF` over the same 20,000
// generated files: after a warm-up, five alternating rounds; prints both medians and their
// ratio, and fails when the two find different files.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "security_suite/security_suite_commands.h"
#include "security_suite/security_suite_state.h"
#include "security_suite/test_string.h"

namespace {

namespace fs = std::filesystem;
using namespace orvik;
using Clock = std::chrono::steady_clock;

// Fills a temporary tree with random files, has the scan command and grep search it in turn, and
// judges both by time and by the paths they name. The generator records each path it plants the
// test string in, and that set is the yardstick for every timed round. Both kinds of round give
// seconds and a set of paths, so main can treat them alike. Paths are compared as plain strings,
// so the generator, the command and grep must all spell them from the same root.
constexpr int folders = 200;
constexpr int files_per_folder = 100;
constexpr double smallest = 1024, largest = 300 * 1024;

// The tree: sizes log-uniform between 1 KiB and 300 KiB, every hundredth file holding the test
// string at a random offset. Gives the bytes written.
std::uint64_t generate(const fs::path& root, std::set<std::string>& planted) {
  // The fixed seed gives the same sizes, bytes and offsets on each run with the same library, so
  // runs can be compared.
  std::mt19937_64 random(18);
  // Drawing the logarithm evenly favours small files: half fall below about 17 KiB, while the mean
  // is near 52 KiB, which makes a tree of about 1 GiB.
  std::uniform_real_distribution<double> log_size(std::log(smallest), std::log(largest));
  const std::string string(security_suite::test_string());
  std::uint64_t total = 0;
  std::string bytes;
  for (int f = 0; f < folders; ++f) {
    const fs::path folder = root / ("folder-" + std::to_string(f));
    fs::create_directory(folder);
    for (int i = 0; i < files_per_folder; ++i) {
      const auto size = static_cast<std::size_t>(std::exp(log_size(random)));
      bytes.resize(size);
      // Fills eight bytes per step, the last one cut to what remains: a size of 1030 takes 128
      // full words and then 6 bytes. Every byte is rewritten, so a string planted in the previous
      // file cannot linger in the reused buffer.
      for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, size - at));
      }
      const fs::path file = folder / ("file-" + std::to_string(i) + ".bin");
      // With 100 files per folder this picks file-0.bin of each folder, 200 files in all.
      if ((f * files_per_folder + i) % 100 == 0) {
        // The remainder stays below size minus the string's length, so the string fits whole and
        // the replacement leaves the file's size as it was. This relies on every size exceeding
        // that length.
        const std::size_t at = random() % (size - string.size());
        bytes.replace(at, string.size(), string);
        planted.insert(file.string());
      }
      // The stream is a temporary, so the file is closed at the end of this statement.
      std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
      total += size;
    }
  }
  return total;
}

struct Round {
  double seconds;
  std::set<std::string> found;
};

Round scan_round(framework::testing::HeadlessApp& app, const fs::path& root) {
  const auto started = Clock::now();
  const auto answer = app.invoke("av_scan", {{"mode", "custom"}, {"path", root.string()}});
  // The clock stops here, before the paths are collected, so building the set costs the command
  // nothing.
  Round round{std::chrono::duration<double>(Clock::now() - started).count(), {}};
  if (!answer) {
    std::fprintf(stderr, "av_scan failed: %s\n", answer.error().c_str());
    std::exit(1);
  }
  for (const auto& finding : (*answer)["files"]) round.found.insert(finding["path"].get<std::string>());
  return round;
}

Round grep_round(const fs::path& root) {
  // -l names a matching file once however often it matches, and -F takes the string literally, not
  // as a pattern.
  const std::vector<std::string> args = {"-rlF", "-e", std::string(security_suite::test_string()),
                                         root.string()};
  const auto started = Clock::now();
  const auto ran = platform::run_process("grep", args, {.env = {{"LC_ALL", "C"}}});
  Round round{std::chrono::duration<double>(Clock::now() - started).count(), {}};
  if (!ran) {
    std::fprintf(stderr, "grep cannot be started: %s\n", ran.error().c_str());
    std::exit(1);
  }
  std::istringstream lines(ran->out);
  for (std::string line; std::getline(lines, line);) round.found.insert(line);
  return round;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const fs::path root = platform::temp_dir() / ("orvik-security-scan-bench-" + std::to_string(getpid()));
  fs::create_directories(root);
  std::set<std::string> planted;
  const std::uint64_t total = generate(root, planted);
  std::printf("tree: %d files in %d folders, %.2f GiB (mean %.1f KiB), %zu holding the test string\n",
              folders * files_per_folder, folders, total / double(1 << 30),
              total / 1024.0 / (folders * files_per_folder), planted.size());

  auto table = std::make_shared<framework::CommandTable>();
  security_suite::register_security_suite_commands(
      *table, security_suite::SecuritySuiteContext::for_panel("https://bench.invalid/app/security-suite"));
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  app->states().manage(security_suite::SecuritySuiteState{});

  (void)scan_round(*app, root);  // warm-up: the page cache holds the tree for both
  (void)grep_round(root);
  std::vector<double> scans, greps;
  bool same = true;
  for (int round = 0; round < 5; ++round) {
    const Round scan = scan_round(*app, root);
    const Round grep = grep_round(root);
    scans.push_back(scan.seconds);
    greps.push_back(grep.seconds);
    // Once false it stays false. Both sets are held against the planted one, so a file that both
    // searches miss also fails the run.
    same = same && scan.found == planted && grep.found == planted;
  }
  const double scan_median = median(scans), grep_median = median(greps);
  std::printf("av_scan custom: median %.3f s over 5 rounds\n", scan_median);
  std::printf("grep -rlF:      median %.3f s over 5 rounds\n", grep_median);
  std::printf("ratio av_scan / grep: %.2fx (goal: at most 1.0x)\n", scan_median / grep_median);
  fs::remove_all(root);
  if (!same) {
    std::fprintf(stderr, "av_scan and grep found different files\n");
    return 1;
  }
  std::printf("both found the same %zu files\n", planted.size());
  return 0;
}
