#include "platform/system_info/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

namespace fs = std::filesystem;

namespace {

std::string_view next_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

std::optional<std::int64_t> signed_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::uint64_t boot_time(const fs::path& root) {
  const std::string text = read_small_file(under(root, "/proc/stat")).value_or("");
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = next_line(rest);
    if (line.starts_with("btime ")) return leading_number(line.substr(6)).value_or(0);
  }
  return 0;
}

std::vector<std::uint32_t> listed_pids(const fs::path& root) {
  std::vector<std::uint32_t> pids;
  DIR* dir = ::opendir(under(root, "/proc").c_str());
  if (!dir) return pids;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    std::uint32_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error == std::errc() && end == name.data() + name.size()) pids.push_back(pid);
  }
  ::closedir(dir);
  return pids;
}

void read_io(const fs::path& folder, ProcessRecord& record) {
  record.read_bytes_before = record.read_bytes;
  record.written_bytes_before = record.written_bytes;
  record.read_bytes = record.written_bytes = 0;
  const std::string text = read_small_file(folder / "io").value_or("");
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = next_line(rest);
    if (line.starts_with("read_bytes:")) record.read_bytes = leading_number(line.substr(11)).value_or(0);
    if (line.starts_with("write_bytes:")) record.written_bytes = leading_number(line.substr(12)).value_or(0);
  }
}

std::optional<std::uint32_t> effective_uid(const fs::path& folder) {
  const std::string text = read_small_file(folder / "status").value_or("");
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = next_line(rest);
    if (!line.starts_with("Uid:")) continue;
    const auto fields = split_white_space(line.substr(4));
    if (fields.size() < 2) return std::nullopt;
    const auto uid = leading_number(fields[1]);
    if (!uid || *uid > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*uid);
  }
  return std::nullopt;
}

std::vector<std::string> command_line(const fs::path& folder) {
  std::vector<std::string> args;
  const std::string text = read_small_file(folder / "cmdline").value_or("");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::optional<std::string> executable(const fs::path& folder) {
  std::error_code error;
  fs::path target = fs::read_symlink(folder / "exe", error);
  if (error) return std::nullopt;
  return target.string();
}

ProcessState state_of(char code) {
  switch (code) {
    case 'R':
      return ProcessState::running;
    case 'S':
    case 'I':
      return ProcessState::sleeping;
    case 'T':
      return ProcessState::stopped;
    case 'Z':
      return ProcessState::zombie;
    case 'X':
      return ProcessState::dead;
    default:
      return ProcessState::other;
  }
}

}  // namespace

std::optional<ProcessStat> parse_process_stat(std::string_view text) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  ProcessStat stat;
  stat.comm = std::string(text.substr(open + 1, close - open - 1));
  // Fields from the third on (state), numbered as proc(5) numbers them.
  const auto fields = split_white_space(text.substr(close + 1));
  if (fields.size() < 22 || fields[0].size() != 1) return std::nullopt;
  const auto field = [&](std::size_t number) { return fields[number - 3]; };
  stat.state = field(3)[0];
  const auto ppid = signed_number(field(4));
  const auto flags = leading_number(field(9));
  const auto utime = leading_number(field(14));
  const auto stime = leading_number(field(15));
  const auto start = leading_number(field(22));
  const auto vsize = leading_number(field(23));
  const auto rss = signed_number(field(24));
  if (!ppid || !flags || !utime || !stime || !start || !vsize || !rss) return std::nullopt;
  stat.ppid = *ppid;
  stat.flags = *flags;
  stat.utime = *utime;
  stat.stime = *stime;
  stat.start_ticks = *start;
  stat.vsize = *vsize;
  stat.rss = *rss;
  return stat;
}

std::optional<ProcessStat> read_process_stat(const fs::path& root, std::uint32_t pid) {
  const auto text = read_small_file(under(root, "/proc/" + std::to_string(pid) + "/stat"));
  if (!text) return std::nullopt;
  return parse_process_stat(*text);
}

ProcessTable::ProcessTable(fs::path root, Clock clock)
    : root_(std::move(root)), clock_(std::move(clock)), last_reading_(clock_.monotonic()) {}

void ProcessTable::refresh(Details details, std::size_t processors) {
  static const double ticks_per_second = static_cast<double>(::sysconf(_SC_CLK_TCK));
  static const std::uint64_t page_size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const auto now = clock_.monotonic();
  const double interval = std::chrono::duration<double>(now - last_reading_).count();
  last_reading_ = now;
  const double since_boot = std::chrono::duration<double>(clock_.boottime()).count();
  const std::uint64_t btime = boot_time(root_);
  const double cap = 100.0 * static_cast<double>(std::max<std::size_t>(processors, 1));

  std::map<std::uint32_t, ProcessRecord> next;
  for (const std::uint32_t pid : listed_pids(root_)) {
    const fs::path folder = under(root_, "/proc/" + std::to_string(pid));
    const auto stat = read_process_stat(root_, pid);
    if (!stat) continue;
    ProcessRecord record;
    auto old = processes_.find(pid);
    const bool known = old != processes_.end() && old->second.start_ticks == stat->start_ticks;
    if (known) record = std::move(old->second);
    record.pid = pid;
    record.start_ticks = stat->start_ticks;
    record.kernel_thread = (stat->flags & kernel_thread_flag) != 0;
    record.ppid =
        stat->ppid > 0 && stat->ppid <= UINT32_MAX ? std::optional<std::uint32_t>(stat->ppid) : std::nullopt;

    std::string name = stat->comm.empty() ? "<no name> Process " + std::to_string(pid) : stat->comm;
    if (known && name != record.name) {  // an exec: what was read of the old program is unknown now
      record.exe.reset();
      record.uid.reset();
      record.cmd.clear();
    }
    record.name = std::move(name);
    if (!record.exe && !record.kernel_thread) record.exe = executable(folder);
    if (details == Details::all) {
      record.uid = effective_uid(folder);
      record.cmd = command_line(folder);
    }

    const std::uint64_t ticks = stat->utime + stat->stime;
    const std::uint64_t before = known ? record.cpu_ticks : 0;
    const double used = static_cast<double>(ticks > before ? ticks - before : 0) / ticks_per_second;
    record.cpu = interval > 0 ? static_cast<float>(std::min(used / interval * 100.0, cap)) : 0.0f;
    record.cpu_ticks = ticks;

    if (!known) record.read_bytes = record.written_bytes = 0;
    read_io(folder, record);
    record.mem = static_cast<std::uint64_t>(std::max<std::int64_t>(stat->rss, 0)) * page_size;
    record.vmem = stat->vsize;
    const double started = static_cast<double>(stat->start_ticks) / ticks_per_second;
    record.start = btime + stat->start_ticks / static_cast<std::uint64_t>(ticks_per_second);
    record.run = since_boot > started ? static_cast<std::uint64_t>(since_boot - started) : 0;
    record.state = state_of(stat->state);
    next.emplace(pid, std::move(record));
  }
  processes_ = std::move(next);
}

}  // namespace orvik::platform::system_info
