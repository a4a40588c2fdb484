#include "platform/system_info/processors.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

namespace {

struct StatLines {
  CpuTicks whole;
  std::vector<CpuTicks> each;
};

// Guest time is already inside user and nice, so the ninth and tenth numbers are not added.
CpuTicks ticks_of(std::string_view line) {
  const auto fields = split_white_space(line);
  std::uint64_t values[8] = {};
  for (std::size_t i = 0; i < 8 && i + 1 < fields.size(); ++i)
    values[i] = leading_number(fields[i + 1]).value_or(0);
  CpuTicks ticks;
  ticks.idle = values[3] + values[4];
  for (std::uint64_t v : values) ticks.total += v;
  return ticks;
}

StatLines read_stat(const std::filesystem::path& root) {
  StatLines lines;
  const std::string text = read_small_file(under(root, "/proc/stat")).value_or("");
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with("cpu")) continue;
    if (line.size() > 3 && line[3] >= '0' && line[3] <= '9')
      lines.each.push_back(ticks_of(line));
    else if (line.size() > 3 && (line[3] == ' ' || line[3] == '\t'))
      lines.whole = ticks_of(line);
  }
  return lines;
}

struct CpuInfo {
  std::string brand;
  std::vector<std::uint64_t> mhz;  // by processor number, 0 where not given
};

CpuInfo read_cpuinfo(const std::filesystem::path& root) {
  CpuInfo info;
  const std::string text = read_small_file(under(root, "/proc/cpuinfo")).value_or("");
  std::string_view rest = text;
  std::optional<std::size_t> processor;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Most lines (flags, bugs, cache sizes) are not needed; they are passed over unparsed.
    if (!line.starts_with("processor") && !line.starts_with("model name") && !line.starts_with("cpu MHz"))
      continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (key == "processor") {
      processor = leading_number(value);
    } else if (key == "model name" && info.brand.empty()) {
      info.brand = decode_utf8_lossy(value);
    } else if (key == "cpu MHz" && processor) {
      if (info.mhz.size() <= *processor) info.mhz.resize(*processor + 1);
      info.mhz[*processor] = leading_number(value).value_or(0);  // the fraction is dropped
    }
  }
  return info;
}

std::filesystem::path cpu_folder(const std::filesystem::path& root, std::size_t index) {
  return under(root, "/sys/devices/system/cpu/cpu" + std::to_string(index));
}

std::optional<std::uint64_t> physical_cores(const std::filesystem::path& root, std::size_t processors) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> cores;
  for (std::size_t i = 0; i < processors; ++i) {
    const auto folder = cpu_folder(root, i) / "topology";
    const auto package = read_number_file(folder / "physical_package_id");
    const auto core = read_number_file(folder / "core_id");
    if (package && core) cores.emplace(*package, *core);
  }
  if (cores.empty()) return std::nullopt;
  return cores.size();
}

}  // namespace

float usage_between(const CpuTicks& before, const CpuTicks& after) {
  const std::uint64_t total = after.total > before.total ? after.total - before.total : 0;
  if (total == 0) return 0;
  const std::uint64_t idle = after.idle > before.idle ? after.idle - before.idle : 0;
  const double share = static_cast<double>(std::min(idle, total)) / static_cast<double>(total);
  return static_cast<float>(100.0 - share * 100.0);
}

void ProcessorReader::refresh(Processors& out) {
  const StatLines now = read_stat(root_);
  const CpuInfo info = read_cpuinfo(root_);
  out.usage = usage_between(whole_, now.whole);
  out.mhz = 0;
  out.list.resize(now.each.size());
  each_.resize(now.each.size());
  for (std::size_t i = 0; i < now.each.size(); ++i) {
    Processor& processor = out.list[i];
    processor.usage = usage_between(each_[i], now.each[i]);
    if (auto khz = read_number_file(cpu_folder(root_, i) / "cpufreq" / "scaling_cur_freq"))
      processor.mhz = *khz / 1000;
    else
      processor.mhz = i < info.mhz.size() ? info.mhz[i] : 0;
    processor.brand = info.brand;
  }
  whole_ = now.whole;
  each_ = now.each;
  if (!read_once_) {
    out.physical = physical_cores(root_, now.each.size());
    read_once_ = true;
  }
}

}  // namespace orvik::platform::system_info
