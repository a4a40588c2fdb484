#include "remote/engine_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_programs.h"

namespace orvik::remote {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;

void place(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "engine";
}

TEST(EngineLookup, CandidatesComeInOrderJoinedWithSlashes) {
  ScopedEnv files("ProgramFiles", "/p");
  ScopedEnv w6432("ProgramW6432", "/w");
  EXPECT_EQ(
      remote_engine_candidates(fs::path("/o")),
      (std::vector<fs::path>{
          "/o/engine/orvikremotedesktop.exe", "/p/OrvikRemoteDesktop/OrvikRemoteDesktop.exe",
          "/p/OrvikRemoteDesktop/orvikremotedesktop.exe", "/w/OrvikRemoteDesktop/OrvikRemoteDesktop.exe",
          "/w/OrvikRemoteDesktop/orvikremotedesktop.exe"}));
}

TEST(EngineLookup, TheFirstExistingFileWinsAndRelativeOrEmptyFoldersGiveNone) {
  const struct {
    const char* what;
    std::vector<std::string> files;    // made below the test's folder
    std::vector<std::string> folders;  // made below the test's folder
    bool own_folder;
    std::optional<std::string> program_files, program_w6432;  // "@" stands for the test's folder
    std::optional<std::string> found;
  } cases[] = {
      {"beside the program before the program files",
       {"own/engine/orvikremotedesktop.exe", "pf/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
       {},
       true,
       "@/pf",
       std::nullopt,
       "own/engine/orvikremotedesktop.exe"},
      {"the mixed-case name first",
       {"pf/OrvikRemoteDesktop/orvikremotedesktop.exe", "pf/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
       {},
       true,
       "@/pf",
       std::nullopt,
       "pf/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
      {"the lower-case name",
       {"pf/OrvikRemoteDesktop/orvikremotedesktop.exe"},
       {},
       false,
       "@/pf",
       "@/w",
       "pf/OrvikRemoteDesktop/orvikremotedesktop.exe"},
      {"a folder is not the engine",
       {"w/OrvikRemoteDesktop/orvikremotedesktop.exe"},
       {"own/engine/orvikremotedesktop.exe", "pf/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
       true,
       "@/pf",
       "@/w",
       "w/OrvikRemoteDesktop/orvikremotedesktop.exe"},
      {"empty and relative variables",
       {"OrvikRemoteDesktop/OrvikRemoteDesktop.exe", "rel/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
       {},
       false,
       "",
       "rel",
       std::nullopt},
      {"a variable that is not UTF-8",
       {"\xFF/OrvikRemoteDesktop/OrvikRemoteDesktop.exe"},
       {},
       false,
       "@/\xFF",
       std::nullopt,
       std::nullopt},
      {"nothing anywhere", {}, {}, true, "@/pf", "@/w", std::nullopt},
  };
  const auto cwd = fs::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = fresh_test_folder("engine-");
    const auto in_root = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
      if (!value || !value->starts_with("@")) return value;
      return root.string() + value->substr(1);
    };
    for (const auto& file : c.files) place(root / file);
    for (const auto& folder : c.folders) fs::create_directories(root / folder);
    ScopedEnv files("ProgramFiles", in_root(c.program_files));
    ScopedEnv w6432("ProgramW6432", in_root(c.program_w6432));
    // Relative candidates would be found here.
    fs::current_path(root);
    const auto found =
        find_remote_engine(c.own_folder ? std::optional<fs::path>(root / "own") : std::nullopt);
    fs::current_path(cwd);
    EXPECT_EQ(found, c.found ? std::optional<fs::path>(root / *c.found) : std::nullopt);
  }
}

TEST(EngineLookup, ARelativeProgramFolderGivesNoCandidate) {
  EXPECT_EQ(remote_engine_candidates(fs::path("own")).size(), remote_engine_candidates(std::nullopt).size());
}

}  // namespace
}  // namespace orvik::remote
