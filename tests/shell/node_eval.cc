/*
 * Joins the three parts into one script file, runs node on it and turns the outcome, good or bad,
 * into a Json value, so a failure shows up in the caller's comparison.
 */
#include "node_eval.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace orvik::shell::testing {

Json run_node(const std::string& script, const std::string& prelude, const std::string& epilogue) {
  const auto file = std::filesystem::temp_directory_path() / "page-script.js";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // node reads it.
  std::ofstream(file, std::ios::binary) << prelude << "\n" << script << "\n" << epilogue << "\n";
  const std::array<std::string, 1> args{file.string()};
  auto run = platform::run_process("node", args,
                                   {.out = platform::Output::capture, .err = platform::Output::capture});
  if (!run) return "node: " + run.error();
  if (!run->success()) return "node failed: " + run->err;
  try {
    return Json::parse(run->out);
  } catch (const std::exception&) {
    return run->out;
  }
}

}  // namespace orvik::shell::testing
