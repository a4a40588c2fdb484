// fm_search and fm_list, headless through the file-manager edition's table and timed to the
// answer's JSON text, beside find doing the same walk over the same trees in the same run.
// Each figure is the median of 5 runs after a warm one.
//
//   search  200,000 files in 10,000 folders (mixed case, 5% non-ASCII names, 1% named
//           "Annual-REPORT-n.pdf"): "report" and a text matching nothing, against
//           LC_ALL=C.UTF-8 find <tree> -iname '*<text>*'; goal at most 0.7 of find's time
//   list    one folder of 100,000 entries (1% folders, 1% links), against find -printf of one
//           stat and one line per entry; goal at most find's time, with a bare readdir loop of
//           one statx per entry (the floor) and ls -f beside it, and the same answer built as a
//           Json first and then dumped (as fm_list once answered), timed once
//   copy    fm_copy of 5,000 files of 8 KiB in 100 folders, ten of 16 MiB and a 1 GiB disk image
//           holding 4 MiB of data, against cp -r of the same tree (no goal: a figure to watch)
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_manager/file_entry.h"
#include "file_manager/file_manager_commands.h"
#include "file_manager/folder_listing.h"
#include "file_manager/listing_order.h"
#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "platform/process.h"
#include "util/json.h"
#include "util/path_rules.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;
using namespace orvik;

constexpr int top_folders = 100, sub_folders = 99, files_per_folder = 20;
constexpr int wide_entries = 100'000;
constexpr int copy_folders = 100, copy_small_files = 50, copy_large_files = 10;
constexpr off_t MiB = 1024 * 1024;
constexpr double search_goal = 0.7, list_goal = 1.0;

const fs::path trees = ORVIK_BENCH_TREES;
const fs::path search_tree = trees / "search";
const fs::path wide_folder = trees / "wide";
const fs::path copy_tree = trees / "copy";
const fs::path copy_out = trees / "copy-out";

void touch(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

// Mixed case; every 20th name non-ASCII, every 100th a report.
std::string file_name(unsigned n) {
  if (n % 100 == 7) return fmt::format("Annual-REPORT-{}.pdf", n);
  if (n % 20 == 3) return fmt::format("Фото-Été-{}.JPG", n);
  static const char* const stems[] = {"Notes",   "budget",  "IMG",    "Draft",
                                      "summary", "Invoice", "readme", "Data"};
  static const char* const exts[] = {"txt", "PNG", "docx", "csv", "Md"};
  return fmt::format("{}-{}.{}", stems[n % 8], n, exts[n % 5]);
}

void make_search_tree() {
  if (fs::exists(search_tree / ".complete")) return;
  std::printf("making the search tree under %s ...\n", search_tree.c_str());
  fs::remove_all(search_tree);
  unsigned n = 0;
  for (int top = 0; top < top_folders; ++top) {
    const fs::path folder = search_tree / fmt::format("Folder-{}", top);
    std::vector<fs::path> folders{folder};
    for (int sub = 0; sub < sub_folders; ++sub) folders.push_back(folder / fmt::format("sub{}-Ordner", sub));
    for (const auto& f : folders) {
      fs::create_directories(f);
      for (int i = 0; i < files_per_folder; ++i) touch(f / file_name(n++));
    }
  }
  touch(search_tree / ".complete");
}

void make_wide_folder() {
  if (fs::exists(trees / "wide.complete")) return;
  std::printf("making the wide folder under %s ...\n", wide_folder.c_str());
  fs::remove_all(wide_folder);
  fs::create_directories(wide_folder);
  for (int n = 0; n < wide_entries; ++n) {
    const fs::path entry = wide_folder / file_name(static_cast<unsigned>(n));
    if (n % 100 == 11)
      fs::create_directory(entry);
    else if (n % 100 == 12)
      fs::create_symlink(file_name(static_cast<unsigned>(n - 1)), entry);
    else
      touch(entry);
  }
  touch(trees / "wide.complete");
}

void write_bytes(const fs::path& file, off_t at, off_t bytes, off_t length) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const std::string piece(MiB, 'c');
  for (off_t done = 0; done < bytes; done += MiB)
    if (::pwrite(fd, piece.data(), static_cast<std::size_t>(std::min(MiB, bytes - done)), at + done) < 0)
      break;
  if (::ftruncate(fd, length) != 0) std::printf("cannot set the length of %s\n", file.c_str());
  ::close(fd);
}

void make_copy_tree() {
  if (fs::exists(trees / "copy.complete")) return;
  std::printf("making the copy tree under %s ...\n", copy_tree.c_str());
  fs::remove_all(copy_tree);
  for (int folder = 0; folder < copy_folders; ++folder) {
    const fs::path f = copy_tree / "small" / fmt::format("folder-{}", folder);
    fs::create_directories(f);
    for (int n = 0; n < copy_small_files; ++n) write_bytes(f / fmt::format("file-{}", n), 0, 8192, 8192);
  }
  fs::create_directories(copy_tree / "large");
  for (int n = 0; n < copy_large_files; ++n)
    write_bytes(copy_tree / "large" / fmt::format("video-{}.mp4", n), 0, 16 * MiB, 16 * MiB);
  write_bytes(copy_tree / "disk.img", 512 * MiB, 4 * MiB, 1024 * MiB);
  touch(trees / "copy.complete");
}

// `reset` runs untimed before each run.
double median_ms(
    const std::function<void()>& run, const std::function<void()>& reset = [] {}) {
  reset();
  run();
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    reset();
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(times);
  return times[2];
}

void run_find(std::vector<std::string> args) {
  const platform::ProcessOptions options{.out = platform::Output::discard, .env = {{"LC_ALL", "C.UTF-8"}}};
  auto ran = platform::run_process("find", args, options);
  if (!ran || !ran->success()) std::printf("find failed\n");
}

struct Table {
  std::shared_ptr<framework::testing::HeadlessApp> app;

  static Table file_manager_edition() {
    auto table = std::make_shared<framework::CommandTable>();
    file_manager::register_file_manager_commands(
        *table, {.panel_url = "https://panel.orvik.example/app/file-manager?standalone=1&sv=9.11.0.12"});
    return {framework::testing::HeadlessApp::create(framework::AppConfig{
        .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }})};
  }
  // The answer's JSON text, as the page would be sent it.
  std::string text(const std::string& command, Json args) const {
    auto answer = app->invoke_text(command, std::move(args));
    return answer ? std::move(*answer) : "error: " + answer.error();
  }
};

// One statx per entry of a readdir loop: what every FileEntry needs at the least.
std::size_t bare_listing(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    struct statx metadata;
    if (::statx(::dirfd(dir), entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &metadata) == 0)
      ++count;
  }
  ::closedir(dir);
  return count;
}

// fm_list's answer built as a Json of every entry, sorted, and then dumped.
std::string dom_built_listing(const fs::path& folder) {
  auto listing = file_manager::FolderListing::open(folder);
  if (!listing) return "";
  std::vector<file_manager::FileEntry> entries;
  std::vector<file_manager::ListingKey> keys;
  while (auto item = listing->next()) {
    const std::string name(item->name);
    auto entry = file_manager::read_file_entry_at(listing->fd(), name,
                                                  join_path(posix_path_rules, folder.native(), name));
    if (!entry) continue;
    keys.push_back({entry->facts.dir ? 0 : 1, unicode_lowercase(entry->name)});
    entries.push_back(std::move(*entry));
  }
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  Json sorted = Json::array();
  for (const std::size_t at : order) sorted.push_back(file_manager::to_json(entries[at]));
  return to_json_text(Json{
      {"entries", std::move(sorted)}, {"parent", folder.parent_path().native()}, {"path", folder.native()}});
}

void report(const char* what, double ours, double find_ms, double goal) {
  std::printf("  %-34s %9.1f ms   find %9.1f ms   ratio %5.2f (goal at most %.1f)%s\n", what, ours, find_ms,
              ours / find_ms, goal, ours / find_ms <= goal ? "" : "  MISSED");
}

}  // namespace

int main() {
  make_search_tree();
  make_wide_folder();
  make_copy_tree();
  const Table table = Table::file_manager_edition();

  std::printf("fm_search over 200,000 files in 10,000 folders (median of 5 after a warm run)\n");
  for (const char* query : {"report", "matches-nothing-at-all"}) {
    std::string text;
    const double ours = median_ms([&] {
      text =
          table.text("fm_search", {{"root", search_tree.string()}, {"query", query}, {"limit", 1'000'000}});
    });
    const std::size_t found = Json::parse(text).at("entries").size();
    const double find_ms = median_ms([&] {
      run_find({search_tree.string(), "-iname", fmt::format("*{}*", query)});
    });
    report(fmt::format("\"{}\" ({} found)", query, found).c_str(), ours, find_ms, search_goal);
  }

  std::printf("fm_list of one folder of 100,000 entries\n");
  std::string listed;
  const double ours = median_ms([&] { listed = table.text("fm_list", {{"path", wide_folder.string()}}); });
  const double find_ms = median_ms([&] {
    run_find({wide_folder.string(), "-mindepth", "1", "-maxdepth", "1", "-printf", "%y %s %T@ %p\n"});
  });
  report(fmt::format("to its JSON text ({} KB)", listed.size() / 1024).c_str(), ours, find_ms, list_goal);
  std::string dom_text;
  const auto dom_start = std::chrono::steady_clock::now();
  dom_text = dom_built_listing(wide_folder);
  const double dom_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dom_start).count();
  std::printf("  %-34s %9.1f ms   (once; %s)\n", "built as a Json, then dumped", dom_ms,
              dom_text == listed ? "the same text" : "A DIFFERENT TEXT");
  const double floor_ms = median_ms([&] { bare_listing(wide_folder); });
  const double ls_ms = median_ms([&] {
    const std::string args[] = {"-f", wide_folder.string()};
    (void)platform::run_process("ls", args, {.out = platform::Output::discard});
  });
  std::printf("  %-34s %9.1f ms   (%.2f of fm_list)\n", "readdir + one statx an entry", floor_ms,
              floor_ms / ours);
  std::printf("  %-34s %9.1f ms   (%.2f of fm_list)\n", "ls -f", ls_ms, ls_ms / ours);

  std::printf("fm_copy of 5,011 files, one a sparse 1 GiB image (median of 5 after a warm run)\n");
  const auto clear_copy = [] {
    fs::remove_all(copy_out);
    fs::create_directories(copy_out);
  };
  std::string copied;
  const double copy_ms = median_ms(
      [&] {
        copied = table.text("fm_copy", {{"sources", {copy_tree.string()}}, {"dest", copy_out.string()}});
      },
      clear_copy);
  const double cp_ms = median_ms(
      [&] {
        const std::string args[] = {"-r", copy_tree.string(), copy_out.string()};
        (void)platform::run_process("cp", args, {.out = platform::Output::discard});
      },
      clear_copy);
  std::printf("  %-34s %9.1f ms   cp -r %9.1f ms   ratio %5.2f\n", copied.c_str(), copy_ms, cp_ms,
              copy_ms / cp_ms);
  fs::remove_all(copy_out);
  return 0;
}
