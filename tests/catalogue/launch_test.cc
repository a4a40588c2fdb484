#include "sendal/catalogue/launch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "sendal/catalogue/catalogue_install_commands.h"
#include "support/fake_programs.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;
using orvik::testing::fresh_test_folder;

void write_plain(const fs::path& file, const std::string& text = "") {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class Launch : public ::testing::Test {
 protected:
  Result<Json> launch(const std::string& path) const {
    return app->invoke("orvik_sendal_launch", {{"path", path}});
  }

  fs::path root = fresh_test_folder("launch-");
  FakeBin bin;
  FakeProgram xdg_open = bin.record("xdg-open");
  std::shared_ptr<framework::CommandTable> table = [] {
    auto t = std::make_shared<framework::CommandTable>();
    register_catalogue_install_commands(*t, InstallerKeys{});
    return t;
  }();
  std::shared_ptr<framework::testing::HeadlessApp> app =
      framework::testing::HeadlessApp::create(framework::AppConfig{
          .handler = [t = table](framework::CommandCall& call) { return framework::dispatch(*t, call); }});
};

TEST_F(Launch, RefusesWhatIsNotAnInstalledProgramOfTheSuite) {
  write_plain(root / "Orvik Empty" / "unins000");
  fs::permissions(root / "Orvik Empty" / "unins000", fs::perms::owner_all);
  write_plain(root / "Orvik Empty" / "Unins001.sh");
  fs::permissions(root / "Orvik Empty" / "Unins001.sh", fs::perms::owner_all);
  write_plain(root / "Orvik Empty" / "readme.txt");
  fs::create_directories(root / "Orvik Empty" / "bin");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/opt/Other/app", "not a Orvik program"},
      {R"(C:\Program Files\Other\app.exe)", "not a Orvik program"},
      {"", "not a Orvik program"},
      {(root / "orvik-missing").string(), "not installed"},
      {"\"" + (root / "ORVIK-missing").string() + "\"", "not installed"},
      {(root / "Orvik Empty").string(), "no program in this folder"},
  };
  for (const auto& c : cases) {
    auto answer = launch(c.path);
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error) << c.path;
  }
  EXPECT_TRUE(xdg_open.calls().empty());
  EXPECT_EQ(app->invoke("orvik_sendal_launch").error(),
            "invalid args `path` for command `orvik_sendal_launch`: command orvik_sendal_launch missing "
            "required key path");
}

TEST_F(Launch, AFolderStartsItsFirstProgramInCodePointOrder) {
  const auto folder = root / "ORVIK Apps";
  FakeProgram upper(folder / "Alpha");
  FakeProgram lower(folder / "alpha");
  FakeProgram later(folder / "Zeta");
  FakeProgram uninstaller(folder / "Unins000");
  write_plain(folder / "0-readme.txt");
  fs::create_directories(folder / "0-bin");
  auto programs = program_files_iter(folder);
  ASSERT_TRUE(programs) << programs.error();
  std::sort(programs->begin(), programs->end());
  EXPECT_EQ(*programs, (std::vector<fs::path>{folder / "Alpha", folder / "Zeta", folder / "alpha"}));
  EXPECT_EQ(program_files_iter(folder / "0-readme.txt").error(), "Not a directory (os error 20)");

  EXPECT_EQ(launch("\"\"" + folder.string() + "\""), Json(nullptr));
  ASSERT_TRUE(upper.called());
  EXPECT_EQ(upper.calls()[0], Call{});
  EXPECT_TRUE(lower.calls().empty());
  EXPECT_TRUE(xdg_open.calls().empty());
}

TEST_F(Launch, AFileIsStartedAsTheDesktopWould) {
  FakeProgram program(root / "orvik" / "run-me");
  FakeProgram from_entry(root / "entry target");
  write_plain(root / "orvik" / "notes.txt");
  write_plain(root / "orvik" / "files.desktop", "[Desktop Entry]\nType=Application\nName=Files\nExec=\"" +
                                                    from_entry.path().string() + "\" --from-entry\n");
  write_plain(root / "orvik" / "site.desktop",
              "[Desktop Entry]\nType=Link\nName=Site\nURL=https://127.0.0.1/\n");

  EXPECT_EQ(launch(program.path().string()), Json(nullptr));
  ASSERT_TRUE(program.called());
  EXPECT_EQ(program.calls()[0], Call{});

  EXPECT_EQ(launch((root / "orvik" / "files.desktop").string()), Json(nullptr));
  ASSERT_TRUE(from_entry.called());
  EXPECT_EQ(from_entry.calls()[0], Call{"--from-entry"});

  // Each start is waited for, since detached programs note their calls in their own time.
  EXPECT_EQ(launch((root / "orvik" / "notes.txt").string()), Json(nullptr));
  ASSERT_TRUE(xdg_open.called(1));
  EXPECT_EQ(launch((root / "orvik" / "site.desktop").string()), Json(nullptr));
  ASSERT_TRUE(xdg_open.called(2));
  const auto cwd = fs::current_path();
  fs::current_path(root / "orvik");
  EXPECT_EQ(launch("../orvik/notes.txt"), Json(nullptr));
  fs::current_path(cwd);
  ASSERT_TRUE(xdg_open.called(3));
  EXPECT_EQ(xdg_open.calls(),
            (std::vector<Call>{{(root / "orvik" / "notes.txt").string()},
                               {(root / "orvik" / "site.desktop").string()},
                               {(root / "orvik" / ".." / "orvik" / "notes.txt").string()}}));
}

TEST_F(Launch, AnOpenerThatCannotBeStartedAnswersTheSystemText) {
  write_plain(root / "orvik.txt");
  fs::remove(xdg_open.path());
  bin.only();
  EXPECT_EQ(launch((root / "orvik.txt").string()).error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvik::sendal
