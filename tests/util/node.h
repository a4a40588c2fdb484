// Runs a small program in node, the JavaScript engine the tests take as the reference for how a
// page reads our literals and addresses.
#pragma once

#include <string>
#include <string_view>

namespace orvik::testing {

struct NodeRun {
  int exit_status;  // -1 when node could not be run
  std::string output;
};

// Runs `program` as a strict-mode script and returns what it printed on standard output.
NodeRun run_node(std::string_view program);

}  // namespace orvik::testing
