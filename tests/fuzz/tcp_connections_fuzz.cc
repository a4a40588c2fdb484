// The connection list: /proc/net/tcp and tcp6 rows (split at the first NUL of the input), read
// from a /proc tree of the target's own, and netstat's lines where it runs.
#include <filesystem>

#include "fuzz_support.h"
#include "security_suite/tcp_connections.h"

namespace {

const std::filesystem::path& proc_root() {
  static const std::filesystem::path root = [] {
    std::filesystem::path root = orvik::fuzz::scratch_folder("fuzz-proc");
    std::filesystem::create_directories(root / "net");
    return root;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  const std::string_view text = fuzz::as_text(data, size);
  const std::size_t nul = text.find('\0');
  orvik::fuzz::write_file(proc_root() / "net" / "tcp", text.substr(0, nul));
  orvik::fuzz::write_file(proc_root() / "net" / "tcp6",
                          nul == std::string_view::npos ? "" : text.substr(nul + 1));
  for (const auto& connection : security_suite::read_tcp_connections(proc_root())) {
    fuzz::require(connection.pid.empty(), "no process of the scratch tree holds a socket");
    fuzz::require(!connection.local.empty() && !connection.remote.empty(), "both ends are named");
  }
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    (void)security_suite::connection_from_netstat_line(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
