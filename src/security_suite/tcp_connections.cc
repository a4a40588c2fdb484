#include "security_suite/tcp_connections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <map>

#include "util/text.h"

namespace orvik::security_suite {
namespace {

constexpr std::string_view established = "01";

template <class Number>
std::optional<Number> hex_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6): each 8-digit word is the address's
// bytes as one host-order number.
std::optional<std::string> endpoint_text(std::string_view field) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view address = field.substr(0, colon);
  const auto port = hex_number<std::uint16_t>(field.substr(colon + 1));
  if (!port || (address.size() != 8 && address.size() != 32)) return std::nullopt;
  unsigned char bytes[16];
  for (std::size_t word = 0; word < address.size() / 8; ++word) {
    const auto value = hex_number<std::uint32_t>(address.substr(word * 8, 8));
    if (!value) return std::nullopt;
    std::memcpy(bytes + word * 4, &*value, 4);
  }
  char text[INET6_ADDRSTRLEN];
  const bool v4 = address.size() == 8;
  if (inet_ntop(v4 ? AF_INET : AF_INET6, bytes, text, sizeof text) == nullptr) return std::nullopt;
  const std::string port_text = ":" + std::to_string(*port);
  return v4 ? text + port_text : "[" + std::string(text) + "]" + port_text;
}

struct Row {
  Connection connection;
  std::uint64_t inode;
};

// A row of /proc/net/tcp: "sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...".
std::optional<Row> established_row(std::string_view line) {
  const auto fields = split_white_space(line);
  if (fields.size() < 10 || fields[3] != established) return std::nullopt;
  auto local = endpoint_text(fields[1]);
  auto remote = endpoint_text(fields[2]);
  std::uint64_t inode = 0;
  const auto [end, error] = std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
  if (!local || !remote || error != std::errc() || end != fields[9].data() + fields[9].size())
    return std::nullopt;
  return Row{{std::move(*local), std::move(*remote), ""}, inode};
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The smallest pid under `proc_root` with a descriptor reading "socket:[inode]", for each
// inode asked for.
std::map<std::uint64_t, std::uint64_t> socket_holders(const std::filesystem::path& proc_root,
                                                      const std::map<std::uint64_t, std::uint64_t>& wanted) {
  std::map<std::uint64_t, std::uint64_t> holders;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator(proc_root, error)) {
    const std::string pid_text = process.path().filename().string();
    if (!all_digits(pid_text)) continue;
    const std::uint64_t pid = std::stoull(pid_text);
    DIR* listing = opendir((process.path() / "fd").c_str());
    if (listing == nullptr) continue;
    while (const dirent* entry = readdir(listing)) {
      char target[64];
      const ssize_t size = readlinkat(dirfd(listing), entry->d_name, target, sizeof target);
      if (size <= 0) continue;
      const std::string_view link(target, static_cast<std::size_t>(size));
      if (!link.starts_with("socket:[") || !link.ends_with("]")) continue;
      const std::string_view number = link.substr(8, link.size() - 9);
      std::uint64_t inode = 0;
      if (std::from_chars(number.data(), number.data() + number.size(), inode).ec != std::errc()) continue;
      if (!wanted.contains(inode)) continue;
      auto [it, inserted] = holders.try_emplace(inode, pid);
      if (!inserted && pid < it->second) it->second = pid;
    }
    closedir(listing);
  }
  return holders;
}

}  // namespace

Json to_json(const Connection& connection) {
  return {{"local", connection.local}, {"pid", connection.pid}, {"remote", connection.remote}};
}

std::vector<Connection> read_tcp_connections(const std::filesystem::path& proc_root) {
  std::vector<Row> rows;
  for (const char* table : {"net/tcp", "net/tcp6"}) {
    std::ifstream in(proc_root / table);
    for (std::string line; std::getline(in, line);) {
      if (auto row = established_row(line)) rows.push_back(std::move(*row));
    }
  }
  std::map<std::uint64_t, std::uint64_t> wanted;
  for (const auto& row : rows) {
    if (row.inode != 0) wanted.emplace(row.inode, 0);
  }
  const auto holders = wanted.empty() ? wanted : socket_holders(proc_root, wanted);
  std::vector<Connection> connections;
  for (auto& row : rows) {
    if (const auto holder = holders.find(row.inode); row.inode != 0 && holder != holders.end()) {
      row.connection.pid = std::to_string(holder->second);
    }
    connections.push_back(std::move(row.connection));
  }
  return connections;
}

std::optional<Connection> connection_from_netstat_line(std::string_view line) {
  if (line.find("ESTABLISHED") == std::string_view::npos) return std::nullopt;
  const auto fields = split_white_space(line);
  const auto field = [&](std::size_t i) {
    return i < fields.size() ? std::string(fields[i]) : std::string();
  };
  return Connection{field(1), field(2), field(4)};
}

}  // namespace orvik::security_suite
