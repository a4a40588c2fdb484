#include "node.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orvik::testing {

NodeRun run_node(std::string_view program) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("orvik-node-" + std::to_string(getpid()) + ".js");
  {
    std::ofstream out(file, std::ios::binary);
    out << "\"use strict\";\n" << program;
  }
  std::string command = "node '" + file.string() + "'";
  NodeRun run{-1, ""};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    int status = pclose(pipe);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove(file);
  return run;
}

}  // namespace orvik::testing
