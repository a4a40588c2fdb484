// What pty_spawn starts: sizes, programs with their arguments, folders, and the Windows rules.
#include <gtest/gtest.h>

#include <set>

#include "support/fake_programs.h"
#include "terminal/spawn_plan.h"
#include "terminal/windows_rules.h"

namespace orvik::terminal {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::write_file;

// Missing sizes become 100 by 30, while sizes that are given only rise to the minimum of 10 by 2.
// A given 0 therefore ends at 10 or 2, not at the default.
TEST(SpawnPlan, SizesDefaultAndRiseToTheMinimum) {
  struct Case {
    std::optional<std::uint16_t> cols, rows;
    std::uint16_t want_cols, want_rows;
  };
  // Each pair sits just below, on or just above the minimum; 65535 is the largest value the type
  // holds and passes unchanged.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 100, 30}, {0, 0, 10, 2}, {9, 1, 10, 2}, {10, 2, 10, 2}, {11, 3, 11, 3},
      {65535, 65535, 65535, 65535},
  };
  for (const auto& c : cases) {
    const SpawnPlan plan = plan_spawn({std::nullopt, std::nullopt, c.cols, c.rows}, "/bin/sh", std::nullopt);
    EXPECT_EQ(plan.size.cols, c.want_cols) << c.cols.value_or(0);
    EXPECT_EQ(plan.size.rows, c.want_rows) << c.rows.value_or(0);
  }
}

// An empty shell counts as none and takes the default program. Extra arguments depend on how the
// text ends, in either letter case: " cmd.exe" still gets /k, but "cmd.exe " and a bare "pwsh" get
// nothing. The program text itself is handed on unchanged, blanks included.
TEST(SpawnPlan, ProgramAndArguments) {
  struct Case {
    std::optional<std::string> shell;
    std::string program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {std::nullopt, "/usr/bin/bash", {}},
      {"", "/usr/bin/bash", {}},
      {"powershell.exe", "powershell.exe", {"-NoLogo"}},
      {" cmd.exe", " cmd.exe", {"/k"}},
      {"C:\\WINDOWS\\SYSTEM32\\CMD.EXE", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE", {"/k"}},
      {"C:\\Program Files\\PowerShell\\7\\PWSH.EXE",
       "C:\\Program Files\\PowerShell\\7\\PWSH.EXE",
       {"-NoLogo"}},
      {"pwsh", "pwsh", {}},
      {"bash.exe", "bash.exe", {}},
      {"cmd.exe ", "cmd.exe ", {}},
  };
  for (const auto& c : cases) {
    const SpawnPlan plan =
        plan_spawn({c.shell, std::nullopt, std::nullopt, std::nullopt}, "/usr/bin/bash", std::nullopt);
    EXPECT_EQ(plan.program, c.program);
    EXPECT_EQ(plan.args, c.args) << c.program;
  }
}

// A wanted folder is used only if it is one; otherwise the home folder is tried under the same
// condition, and "/" is the last resort.
TEST(SpawnPlan, FolderFallsBackToHomeThenRoot) {
  const auto base = fresh_test_folder("plan-");
  const auto home = base / "home";
  fs::create_directories(home);
  fs::create_directories(base / "work");
  write_file(base / "file", "x");
  fs::create_symlink(base / "work", base / "link");
  const std::string work = (base / "work").string(), link = (base / "link").string();
  struct Case {
    std::optional<std::string> cwd;
    std::optional<std::string> home;
    std::string want;
  };
  // A link to a folder keeps its own path instead of the target's, and "." stays relative. The
  // text with a NUL begins with the path of a real folder, so a check that stopped at the NUL
  // would accept it; the expected answer is home.
  const Case cases[] = {
      {work, home.string(), work},
      {link, home.string(), link},
      {(base / "file").string(), home.string(), home.string()},
      {(base / "missing").string(), home.string(), home.string()},
      {"", home.string(), home.string()},
      {std::string(work + '\0' + "x"), home.string(), home.string()},
      {std::nullopt, home.string(), home.string()},
      {std::nullopt, (base / "file").string(), "/"},
      {std::nullopt, std::nullopt, "/"},
      {".", std::nullopt, "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_spawn({std::nullopt, c.cwd, std::nullopt, std::nullopt}, "/bin/sh", c.home).cwd, c.want)
        << c.cwd.value_or("(none)");
  }
}

TEST(SpawnPlan, CommandLineQuotesEmptyAndBlankParts) {
  SpawnPlan plan;
  plan.program = "C:\\Program Files\\pwsh.exe";
  plan.args = {"-NoLogo"};
  // Only the part with a blank is quoted, so -NoLogo stays bare.
  EXPECT_EQ(command_line(plan), "\"C:\\Program Files\\pwsh.exe\" -NoLogo");
  plan.program = "/bin/sh";
  // An empty argument would vanish from the line without its quotes, and a tab counts as a blank.
  plan.args = {"", "a\tb"};
  EXPECT_EQ(command_line(plan), "/bin/sh \"\" \"a\tb\"");
}

// The returned test owns its set, so it can outlive the caller's temporary list.
PathTest exists_in(std::set<std::string> files) {
  return [files = std::move(files)](const std::string& path) { return files.contains(path); };
}

// Joins each entry into one text, so that a failed comparison prints readable lines.
std::vector<std::string> ids(const std::vector<ShellEntry>& shells) {
  std::vector<std::string> out;
  for (const auto& s : shells) out.push_back(s.id + " " + s.name + " " + s.path);
  return out;
}

TEST(WindowsShells, FollowTheTable) {
  const std::string ps = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
  const std::string ps7 = "C:\\Program Files\\PowerShell\\7\\pwsh.exe";
  const std::string ps6 = "C:\\Program Files\\PowerShell\\6\\pwsh.exe";
  // Without a given system folder, C:\Windows is used.
  EXPECT_EQ(ids(windows_shell_list(std::nullopt, exists_in({ps, "C:\\Windows\\System32\\cmd.exe"}))),
            (std::vector<std::string>{"powershell shell-ps " + ps,
                                      "cmd shell-cmd C:\\Windows\\System32\\cmd.exe"}));
  // cmd.exe is missing from these files and is still listed, so its entry doesn't depend on the
  // file. With both PowerShell 7 and 6 present, only 7 is listed.
  const auto all = windows_shell_list(std::nullopt, exists_in({ps, ps7, ps6, "C:\\Windows\\System32\\wsl.exe",
                                                               "C:\\Program Files\\Git\\bin\\bash.exe"}));
  EXPECT_EQ(ids(all),
            (std::vector<std::string>{"powershell shell-ps " + ps, "pwsh shell-ps7 " + ps7,
                                      "cmd shell-cmd C:\\Windows\\System32\\cmd.exe",
                                      "wsl shell-wsl C:\\Windows\\System32\\wsl.exe",
                                      "gitbash shell-gitbash C:\\Program Files\\Git\\bin\\bash.exe"}));
  // The folder is joined as given, so its closing backslash shows up doubled.
  EXPECT_EQ(ids(windows_shell_list("D:\\Win\\", exists_in({}))),
            (std::vector<std::string>{"cmd shell-cmd D:\\Win\\\\System32\\cmd.exe"}));
  // Version 6 takes the pwsh entry when 7 is missing, and keeps the id and name of that entry.
  EXPECT_EQ(ids(windows_shell_list(std::nullopt, exists_in({ps6})))[0], "pwsh shell-ps7 " + ps6);
}

TEST(WindowsProgramPath, SearchesPathThenExtensions) {
  struct Case {
    std::string text;
    std::optional<std::string> path, pathext;
    std::set<std::string> files;
    std::string want;
  };
  // The text's own name is found before extensions matter. For "tool.ps1" with ".COM;.BAT",
  // neither tool.ps1 nor tool.COM exists in C:\a, so tool.BAT is the answer. "C:\b\" ends in a
  // backslash and is joined without a second one.
  const Case cases[] = {
      // PATH order: the first folder holding it wins.
      {"tool.exe", "C:\\a;C:\\b\\", std::nullopt, {"C:\\b\\tool.exe", "C:\\a\\tool.exe"}, "C:\\a\\tool.exe"},
      {"tool.exe", "C:\\a;C:\\b\\", std::nullopt, {"C:\\b\\tool.exe"}, "C:\\b\\tool.exe"},
      // The extension replaces the text's own; ".EXE" when PATHEXT is unset.
      {"tool.ps1", "C:\\a", ".COM;.BAT", {"C:\\a\\tool.BAT"}, "C:\\a\\tool.BAT"},
      {"tool", "C:\\a", std::nullopt, {"C:\\a\\tool.EXE"}, "C:\\a\\tool.EXE"},
      // An absolute text stays itself in every folder.
      {"D:\\x\\tool", "C:\\a", std::nullopt, {"D:\\x\\tool.EXE"}, "D:\\x\\tool.EXE"},
      {"\\\\server\\share\\t.exe",
       "C:\\a",
       std::nullopt,
       {"\\\\server\\share\\t.exe"},
       "\\\\server\\share\\t.exe"},
      // Unset PATH, or nothing found: as given.
      {"tool", std::nullopt, std::nullopt, {"C:\\a\\tool.EXE"}, "tool"},
      {"tool", "C:\\a", std::nullopt, {}, "tool"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windows_program_path(c.text, c.path, c.pathext, exists_in(c.files)), c.want) << c.text;
}

// Names match without regard to case and keep the process's own spelling: "temp" replaces the
// value of TEMP. The user's PATH is added behind the existing one with a semicolon instead of
// replacing it.
TEST(WindowsBaseEnvironment, MergesMachineAndUserValues) {
  using Kind = RegistryValue::Kind;
  const Variables own = {{"Path", "C:\\own"}, {"SystemRoot", "C:\\Windows"}, {"TEMP", "C:\\t"}};
  // USERNAME and the value of kind `other` must not reach the result. The closing NULs of "temp"
  // are dropped. In "Odd", %systemroot% is filled in whatever its case, while the unknown %nope%
  // stays as written.
  const std::vector<RegistryValue> machine = {
      {"USERNAME", Kind::string, "SYSTEM"},
      {"temp", Kind::string, std::string("C:\\m\0\0", 6)},
      {"ComSpec", Kind::expandable, "%SystemRoot%\\system32\\cmd.exe"},
      {"Odd", Kind::expandable, "%nope%\\%systemroot%"},
      {"Bin", Kind::other, "xx"},
  };
  // A multi-string loses only its closing NULs: the five bytes of "a\0b\0\0" become the three of
  // "a\0b".
  const std::vector<RegistryValue> user = {
      {"PATH", Kind::expandable, "%SYSTEMROOT%\\u"},
      {"Multi", Kind::multi_string, std::string("a\0b\0\0", 5)},
  };
  EXPECT_EQ(windows_base_environment(own, machine, user),
            (Variables{{"Path", "C:\\own;C:\\Windows\\u"},
                       {"SystemRoot", "C:\\Windows"},
                       {"TEMP", "C:\\m"},
                       {"ComSpec", "C:\\Windows\\system32\\cmd.exe"},
                       {"Odd", "%nope%\\C:\\Windows"},
                       {"Multi", std::string("a\0b", 3)}}));
}

}  // namespace
}  // namespace orvik::terminal
