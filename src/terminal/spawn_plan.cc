#include "terminal/spawn_plan.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace orvik::terminal {
namespace {

constexpr std::uint16_t default_cols = 100, default_rows = 30;
constexpr std::uint16_t min_cols = 10, min_rows = 2;

struct ArgumentRule {
  std::string_view suffix;
  const char* argument;
};
// Tested on the end of the whole program text, lower-cased, folder included.
constexpr ArgumentRule argument_rules[] = {
    {"powershell.exe", "-NoLogo"}, {"pwsh.exe", "-NoLogo"}, {"cmd.exe", "/k"}};

std::string ascii_lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string quoted(const std::string& part) {
  if (!part.empty() && part.find_first_of(" \t") == std::string::npos) return part;
  return "\"" + part + "\"";
}

}  // namespace

bool is_folder(const std::string& text) {
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  std::error_code error;
  return std::filesystem::is_directory(text, error);
}

SpawnPlan plan_spawn(const SpawnRequest& request, const std::string& default_program,
                     const std::optional<std::string>& home) {
  SpawnPlan plan;
  plan.size.cols = request.cols ? std::max(*request.cols, min_cols) : default_cols;
  plan.size.rows = request.rows ? std::max(*request.rows, min_rows) : default_rows;
  plan.program = request.shell && !request.shell->empty() ? *request.shell : default_program;
  // ASCII lower-casing gives the Unicode mapping's result for these suffixes.
  const std::string lower = ascii_lowercase(plan.program);
  for (const auto& rule : argument_rules) {
    if (lower.ends_with(rule.suffix)) {
      plan.args.emplace_back(rule.argument);
      break;
    }
  }
  if (request.cwd && is_folder(*request.cwd))
    plan.cwd = *request.cwd;
  else if (home && is_folder(*home))
    plan.cwd = *home;
  else
    plan.cwd = "/";
  return plan;
}

std::string command_line(const SpawnPlan& plan) {
  std::string line = quoted(plan.program);
  for (const auto& arg : plan.args) line += " " + quoted(arg);
  return line;
}

}  // namespace orvik::terminal
