// The established TCP connections and the processes that hold them, read from /proc.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::security_suite {

struct Connection {
  std::string local;  // "a.b.c.d:port" or "[IPv6 text]:port"
  std::string remote;
  std::string pid;  // the smallest pid holding the socket, or "" when none can be seen
  bool operator==(const Connection&) const = default;
};
Json to_json(const Connection& connection);

// The ESTABLISHED rows of `proc_root`/net/tcp, then of net/tcp6, in file order. Rows that cannot
// be read are left out; a missing file gives none.
std::vector<Connection> read_tcp_connections(const std::filesystem::path& proc_root);

// The row of a `netstat -ano` line holding "ESTABLISHED": its second, third and fifth fields
// (split at white space) as local, remote and pid, each "" when the line is too short; none for
// any other line.
std::optional<Connection> connection_from_netstat_line(std::string_view line);

}  // namespace orvik::security_suite
