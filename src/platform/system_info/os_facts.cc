#include "platform/system_info/os_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <map>

#include "platform/system_info/files.h"
#include "util/text.h"

namespace orvik::platform::system_info {

namespace {

std::string unquoted(std::string_view value) {
  value = trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    const char quote = value.front();
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
      out.push_back(value[i]);
    }
    return out;
  }
  return std::string(value);
}

std::optional<std::string> host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::optional<std::string> os_release_value(std::string_view text, std::string_view key) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
      found = unquoted(line.substr(key.size() + 1));
  }
  return found;
}

std::optional<std::string> arch_word(std::string_view machine) {
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "x86";
  if (machine == "x86_64") return "x86_64";
  if (machine == "aarch64") return "arm64";
  if (machine.starts_with("arm")) return "arm";
  if (machine.starts_with("ppc")) return "powerpc";
  if (machine.starts_with("mips")) return "mips";
  if (machine == "ia64") return "ia64";
  if (machine == "alpha") return "alpha";
  return std::nullopt;
}

std::optional<std::string> windows_arch_word(int code) {
  static const std::map<int, std::string> words = {{0, "x86"},    {1, "mips"},  {2, "alpha"}, {3, "powerpc"},
                                                   {5, "arm"},    {13, "arm"},  {6, "ia64"},  {7, "alpha64"},
                                                   {9, "x86_64"}, {10, "ia32"}, {14, "ia32"}, {12, "arm64"}};
  auto it = words.find(code);
  if (it == words.end()) return std::nullopt;
  return it->second;
}

OsFacts read_os_facts(const Clock& clock, const std::filesystem::path& root) {
  auto release = read_small_file(under(root, "/etc/os-release"));
  if (!release) release = read_small_file(under(root, "/usr/lib/os-release"));
  const std::string text = release.value_or("");

  OsFacts facts;
  facts.name = os_release_value(text, "NAME").value_or("Linux");
  facts.long_name = os_release_value(text, "PRETTY_NAME");
  utsname names{};
  const bool have_uname = ::uname(&names) == 0;
  if (have_uname) {
    facts.kernel = names.release;
    facts.arch = arch_word(names.machine);
  }
  facts.version = os_release_value(text, "VERSION_ID").value_or("0") + " (" + facts.kernel.value_or("") + ")";
  facts.host = host_name();
  const auto boot_time = clock.boottime();
  facts.uptime =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(boot_time).count());
  const std::int64_t now = clock.unix_seconds();
  facts.boot = now > 0 && static_cast<std::uint64_t>(now) > facts.uptime
                   ? static_cast<std::uint64_t>(now) - facts.uptime
                   : 0;
  return facts;
}

}  // namespace orvik::platform::system_info
