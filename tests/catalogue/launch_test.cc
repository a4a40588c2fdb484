/*
 * Tests the command that starts an installed program, from the call a page would make down to real
 * child processes. Launches go through a headless app and its command table, while fake programs
 * and a fake xdg-open record whether they were started and with which arguments. A folder starts
 * its first program, an executable or an installed desktop entry is started directly, and other
 * files go to xdg-open. Started programs are detached, so a test waits with called() before
 * reading a call, and a check that nothing started means little until some time has passed.
 */
#include "sendal/catalogue/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "sendal/catalogue/catalogue_install_commands.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;
using orvik::testing::fresh_test_folder;
using orvik::testing::PlantedPrograms;
using orvik::testing::ScopedEnv;

// Files made this way have no execute permission, which sets them apart from fake programs; a test
// that wants an executable adds it afterwards.
void write_plain(const fs::path& file, const std::string& text = "") {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Members are built in declaration order and destroyed in reverse, and several use earlier ones:
// `data_dirs` needs `root`, `xdg_open` needs `bin`, and `app` needs `table`. Keep that order when
// adding one.
class Launch : public ::testing::Test {
 protected:
  Result<Json> launch(const std::string& path) const {
    return app->invoke("orvik_sendal_launch", {{"path", path}});
  }

  // TMPDIR, and XDG_DATA_HOME for the next helper, must be set by whatever runs the tests: getenv
  // returns null for an unset variable, and a path can't be made from null.
  static fs::path temp() { return std::getenv("TMPDIR"); }
  static fs::path applications() { return fs::path(std::getenv("XDG_DATA_HOME")) / "applications"; }

  fs::path root = fresh_test_folder("launch-");
  // The machine's own desktop entries (an installed edition's among them) are no input here.
  orvik::testing::ScopedEnv data_dirs{"XDG_DATA_DIRS", (root / "system-data").string()};
  FakeBin bin;
  FakeProgram xdg_open = bin.record("xdg-open");
  std::shared_ptr<framework::CommandTable> table = [] {
    auto t = std::make_shared<framework::CommandTable>();
    register_catalogue_install_commands(*t, InstallerKeys{});
    return t;
  }();
  // The handler captures its own shared pointer, so the command table lives at least as long as
  // the app that calls into it.
  std::shared_ptr<framework::testing::HeadlessApp> app =
      framework::testing::HeadlessApp::create(framework::AppConfig{
          .handler = [t = table](framework::CommandCall& call) { return framework::dispatch(*t, call); }});
};

// The error tells which check refused the path: a path without the product word is no program of
// the suite, a missing one that has the word is not installed, and an existing folder may still
// hold nothing to start.
TEST_F(Launch, RefusesWhatIsNotAnInstalledProgramOfTheSuite) {
  // Everything in this folder is a near miss: two executables with an uninstaller's name in
  // different letter case, a text file without execute permission, and a subfolder.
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
  // Leaving the argument out is a different failure from passing an empty path: it is answered
  // with the framework's text about invalid arguments.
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
  // Both of these names sort before `Alpha`, so they would be picked if plain files or folders
  // counted as programs.
  write_plain(folder / "0-readme.txt");
  fs::create_directories(folder / "0-bin");
  auto programs = program_files_iter(folder);
  ASSERT_TRUE(programs) << programs.error();
  std::sort(programs->begin(), programs->end());
  // Capital letters come before small ones in code point order (A is 65, Z is 90, a is 97), so
  // `Zeta` precedes `alpha` and `Alpha` is the one started. The uninstaller is missing from the
  // list.
  EXPECT_EQ(*programs, (std::vector<fs::path>{folder / "Alpha", folder / "Zeta", folder / "alpha"}));
  EXPECT_EQ(program_files_iter(folder / "0-readme.txt").error(), "Not a directory (os error 20)");

  // Quotes around the path are stripped even when they don't pair up: here two stand in front and
  // one behind.
  EXPECT_EQ(launch("\"\"" + folder.string() + "\""), Json(nullptr));
  // Waiting must come first and must be an ASSERT, because calls()[0] on an empty list would be
  // out of range.
  ASSERT_TRUE(upper.called());
  EXPECT_EQ(upper.calls()[0], Call{});
  EXPECT_TRUE(lower.calls().empty());
  EXPECT_TRUE(xdg_open.calls().empty());
}

TEST_F(Launch, AFileIsStartedAsTheDesktopWould) {
  FakeProgram program(root / "orvik" / "run-me");
  FakeProgram from_entry(root / "entry target");
  write_plain(root / "orvik" / "notes.txt");
  // The entry lies in the applications folder of the data home, which makes it an installed one;
  // the same kind of file elsewhere is refused in a later test.
  const auto entry = applications() / "orvik-files.desktop";
  write_plain(entry, "[Desktop Entry]\nType=Application\nName=Orvik Files\nExec=\"" +
                         from_entry.path().string() + "\" --from-entry\n");

  EXPECT_EQ(launch(program.path().string()), Json(nullptr));
  ASSERT_TRUE(program.called());
  EXPECT_EQ(program.calls()[0], Call{});

  EXPECT_EQ(launch(entry.string()), Json(nullptr));
  ASSERT_TRUE(from_entry.called());
  EXPECT_EQ(from_entry.calls()[0], Call{"--from-entry"});

  // Each start is waited for, since detached programs note their calls in their own time.
  EXPECT_EQ(launch((root / "orvik" / "notes.txt").string()), Json(nullptr));
  ASSERT_TRUE(xdg_open.called(1));
  const auto cwd = fs::current_path();
  // With this working directory, `../orvik/./notes.txt` names the same file as the absolute path
  // above, so both calls must show xdg-open the same argument.
  fs::current_path(root / "orvik");
  EXPECT_EQ(launch("../orvik/./notes.txt"), Json(nullptr));
  fs::current_path(cwd);
  // The earlier call stays in the notes, so the second start is awaited as a total of two.
  ASSERT_TRUE(xdg_open.called(2));
  EXPECT_EQ(xdg_open.calls(), (std::vector<Call>{{(root / "orvik" / "notes.txt").string()},
                                                 {(root / "orvik" / "notes.txt").string()}}))
      << "the resolved path is what gets opened";
}

// What the page could reach before paths were resolved: anything through "<product folder>/..",
// its own unverified downloads, and desktop entries with an Exec line of their own.
TEST_F(Launch, OnlyInstalledProgramsAreOpened) {
  // The temporary folder's own path mentions the product in these tests, so the targets that
  // must not be reached live beside the test's folder, where no part of the path does.
  const fs::path outside = fs::path(std::getenv("TMPDIR")).parent_path().parent_path() / "launch-target";
  // Guards the setup: if this path held the product word, its targets could pass for the suite's
  // own and the expected errors would no longer fit.
  ASSERT_FALSE(outside.string().find("orvik") != std::string::npos) << outside;
  // The folder has a fixed name and a failed ASSERT skips the removal at the end, so leftovers of
  // an earlier run are cleared first.
  fs::remove_all(outside);
  FakeProgram foreign(outside / "tool");
  // This file and the next two are executable and carry the product word, so it is their place in
  // the temporary folders that must get them refused.
  FakeProgram downloaded(temp() / "orvik-sendal" / "Orvik.AppImage");
  FakeProgram refused(temp() / "orvik-sendal" / "install-a1b2c3" / "Orvik.AppImage");
  FakeProgram update(temp() / "orvik-update" / "orvik-next.AppImage");
  FakeProgram from_entry(root / "entry target");
  write_plain(root / "orvik" / "own.desktop",
              "[Desktop Entry]\nType=Application\nName=Orvik\nExec=\"" + from_entry.path().string() + "\"\n");
  write_plain(applications() / "orvik-hidden.desktop",
              "[Desktop Entry]\nType=Application\nName=Orvik\n"
              "Hidden=true\nExec=\"" +
                  from_entry.path().string() + "\"\n");
  // Both links carry the product word in their own names, but what counts is where they lead:
  // outside the suite, or into the download folder.
  fs::create_directory_symlink(outside, root / "orvik-link");
  fs::create_symlink(temp() / "orvik-sendal", root / "orvik-downloads");

  // Adds one `/..` for each part below the root: for /tmp/x/orvik-sendal that is three, which
  // leads back to `/`. An absolute target can then be appended directly, giving a text that
  // mentions the product although the resolved path does not.
  std::string up_to_root = (temp() / "orvik-sendal").string();
  for (const auto& part : temp() / "orvik-sendal") {
    if (part != "/") up_to_root += "/..";
  }
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {up_to_root + outside.string(), "not a Orvik program"},
      {up_to_root + (outside / "tool").string(), "not a Orvik program"},
      {up_to_root + (outside / "missing").string(), "not installed"},
      {(root / "orvik-link").string(), "not a Orvik program"},
      {(root / "orvik-link" / "tool").string(), "not a Orvik program"},
      {downloaded.path().string(), "not installed"},
      {(temp() / "orvik-sendal").string(), "not installed"},
      {(temp() / "orvik-sendal" / ".." / "orvik-sendal" / "Orvik.AppImage").string(), "not installed"},
      {(root / "orvik-downloads" / "Orvik.AppImage").string(), "not installed"},
      {refused.path().string(), "not installed"},
      {(temp() / "orvik-sendal" / "install-a1b2c3").string(), "not installed"},
      {update.path().string(), "not installed"},
      {(root / "orvik" / "own.desktop").string(), "not installed"},
      {(applications() / "orvik-hidden.desktop").string(), "not installed"},
  };
  for (const auto& c : cases) {
    auto answer = launch(c.path);
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error) << c.path;
  }
  // A start would be detached: give one the time to note itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const FakeProgram* program : {&foreign, &downloaded, &refused, &update, &from_entry})
    EXPECT_TRUE(program->calls().empty()) << program->path();
  EXPECT_TRUE(xdg_open.calls().empty());
  fs::remove_all(outside);
}

// An installed entry's program is the suite's whatever its path says, as an AppImage the
// catalogue put in ~/Applications is; a program beside it is not.
TEST_F(Launch, AnInstalledEntrysProgramNeedsNoProductWord) {
  const fs::path outside = fs::path(std::getenv("TMPDIR")).parent_path().parent_path() / "launch-home";
  ASSERT_FALSE(outside.string().find("orvik") != std::string::npos) << outside;
  fs::remove_all(outside);
  // Moves the data home for this test, so the entry written below counts as installed; the
  // fixture's value returns when the test ends.
  orvik::testing::ScopedEnv data_home("XDG_DATA_HOME", (outside / "data").string());
  FakeProgram installed(outside / "Applications" / "Tool.AppImage");
  FakeProgram beside(outside / "Applications" / "Other.AppImage");
  write_plain(outside / "data" / "applications" / "orvik-Tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + installed.path().string() + "\"\n");

  EXPECT_EQ(launch(installed.path().string()), Json(nullptr));
  ASSERT_TRUE(installed.called());
  EXPECT_EQ(launch(beside.path().string()).error(), "not a Orvik program");
  // Holding an installed program does not make the folder itself acceptable.
  EXPECT_EQ(launch((outside / "Applications").string()).error(), "not a Orvik program");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(beside.calls().empty());
  fs::remove_all(outside);
}

TEST_F(Launch, AnEntrysProgramIsFoundOnlyInTheAbsoluteFoldersOfPath) {
  PlantedPrograms planted("orvik-planted");
  const auto entry = applications() / "orvik-planted.desktop";
  write_plain(entry,
              "[Desktop Entry]\nType=Application\nName=Orvik Planted\nExec=orvik-planted --from-entry\n");
  {
    // The fake folder does not hold orvik-planted yet, and the other two items are relative and
    // empty; a shell reads the empty one as the current folder. Neither may be searched, so the
    // launch has to fail. The braces put PATH back before the next part.
    ScopedEnv path("PATH", bin.dir().string() + ":relative:");
    EXPECT_EQ(launch(entry.string()), Result<Json>(fail("the desktop entry could not be launched")));
  }
  // Behind a relative entry, the program of an absolute folder is the one started.
  const FakeProgram real = bin.record("orvik-planted");
  ScopedEnv path("PATH", "relative:" + bin.dir().string());
  EXPECT_EQ(launch(entry.string()), Json(nullptr));
  ASSERT_TRUE(real.called());
  EXPECT_EQ(real.calls()[0], Call{"--from-entry"});
  EXPECT_FALSE(planted.any_started());
}

TEST_F(Launch, AnOpenerThatCannotBeStartedAnswersTheSystemText) {
  write_plain(root / "orvik.txt");
  fs::remove(xdg_open.path());
  // Without this, a real xdg-open further along PATH would be started instead of the launch
  // failing.
  bin.only();
  EXPECT_EQ(launch((root / "orvik.txt").string()).error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvik::sendal
