// Facts about the running operating system: os-release, uname, the host name and the clocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info/clock.h"

namespace orvik::platform::system_info {

struct OsFacts {
  std::string name;                      // os-release NAME, or "Linux"
  std::optional<std::string> long_name;  // PRETTY_NAME
  std::optional<std::string> kernel;     // the uname release
  std::string version;                   // VERSION_ID (or "0"), " (", the release, ")"
  std::optional<std::string> host;       // gethostname
  std::optional<std::string> arch;       // the word for the uname machine
  std::uint64_t uptime = 0;              // whole seconds since boot
  std::uint64_t boot = 0;                // the start time in Unix seconds
};

// Texts are the system's bytes, not necessarily UTF-8. os-release is read under `root`.
OsFacts read_os_facts(const Clock& clock, const std::filesystem::path& root = {});

// The architecture word for a uname machine name: i?86 "x86", x86_64, aarch64 "arm64",
// arm* "arm", ppc* "powerpc", mips* "mips", ia64, alpha; none for others.
std::optional<std::string> arch_word(std::string_view machine);

// The Windows words by processor architecture code (0 "x86", 9 "x86_64", 12 "arm64", ...).
std::optional<std::string> windows_arch_word(int code);

// A key's value in os-release text, its quoting removed; none when absent.
std::optional<std::string> os_release_value(std::string_view text, std::string_view key);

}  // namespace orvik::platform::system_info
