#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "file_manager/file_operations.h"
#include "file_manager/free_name.h"
#include "file_manager/no_replace_rename.h"
#include "file_manager_test_app.h"
#include "platform/environment.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

// Built with the same JSON writer as the answers, so any escaping in the path comes out alike.
std::string path_answer(const fs::path& path) { return to_json_text(Json{{"path", path.string()}}); }

// Looks at the name itself: fs::exists would follow a dangling link and report that nothing is
// there.
bool is_there(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

TEST(FileCreate, NewFilesAndFoldersTakeTheFirstFreeNumberAndNeverFollowALink) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "New file.txt", "kept");
  const std::string wanted = (dir / "New file.txt").string();
  EXPECT_EQ(text_of(fm("fm_new_file", {{"path", wanted}})), path_answer(dir / "New file (2).txt"));
  // A dangling link at the next name is in use too: it is neither followed nor replaced.
  fs::create_symlink(dir / "planted-target", dir / "New file (3).txt");
  EXPECT_EQ(text_of(fm("fm_new_file", {{"path", wanted}})), path_answer(dir / "New file (4).txt"));
  EXPECT_FALSE(is_there(dir / "planted-target"));
  EXPECT_EQ(orvik::testing::read_file(dir / "New file.txt"), "kept");
  // 0644, which holds when the tests run with a umask of 022.
  EXPECT_EQ(fs::status(dir / "New file (4).txt").permissions(), fs::perms(0666 & ~0022));
  EXPECT_EQ(text_of(fm("fm_new_file", {{"path", (dir / "missing" / "x").string()}})),
            "error: No such file or directory (os error 2)")
      << "the folder is not made";

  // Missing parents are made for a new folder, unlike for the new file just above.
  EXPECT_EQ(text_of(fm("fm_mkdir", {{"path", (dir / "a" / "b").string()}})), path_answer(dir / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  // A plain file holds the name "b", and it counts as taken for a folder too.
  make_file(dir / "c" / "b");
  EXPECT_EQ(text_of(fm("fm_mkdir", {{"path", (dir / "c" / "b").string()}})),
            path_answer(dir / "c" / "b (2)"));
  fs::create_symlink(dir / "elsewhere", dir / "c" / "b (3)");
  EXPECT_EQ(text_of(fm("fm_mkdir", {{"path", (dir / "c" / "b").string()}})),
            path_answer(dir / "c" / "b (4)"));
  EXPECT_FALSE(is_there(dir / "elsewhere"));
  // Only the last part of the path gets a number. A file standing where a parent folder is needed
  // is an error.
  EXPECT_EQ(text_of(fm("fm_mkdir", {{"path", (dir / "New file.txt" / "x").string()}})),
            "error: File exists (os error 17)");
}

TEST(FileCreate, EveryNumberTakenAnswersFileExists) {
  const fs::path dir = testing::fresh_tree();
  fs::create_symlink("gone", dir / "n.txt");
  // Together with "n.txt" this takes each name up to "n (9999).txt". "n (10000).txt" stays free,
  // yet the answer is an error: the search ends at 9999.
  for (unsigned n = 2; n <= 9999; ++n)
    fs::create_symlink("gone", dir / ("n (" + std::to_string(n) + ").txt"));
  for (const char* command : {"fm_new_file", "fm_mkdir"})
    EXPECT_EQ(text_of(fm(command, {{"path", (dir / "n.txt").string()}})), "error: File exists (os error 17)");
  EXPECT_FALSE(is_there(dir / "gone"));
  EXPECT_EQ(free_destination_path((dir / "n.txt").string()).error(), "File exists (os error 17)");
}

TEST(FileCreate, NulBytesAreRefusedBeforeAnythingIsMade) {
  const fs::path dir = testing::fresh_tree();
  // The length 2 keeps both the NUL and the "y". Passed on as a C string the path would end at
  // "x", and that file would be made; the empty folder at the end shows it was not.
  const std::string nul_path = (dir / "x").string() + std::string("\0y", 2);
  for (const char* command : {"fm_new_file", "fm_mkdir", "fm_open"})
    EXPECT_EQ(text_of(fm(command, {{"path", nul_path}})), "error: Invalid argument (os error 22)") << command;
  EXPECT_EQ(text_of(fm("fm_rename", {{"path", nul_path}, {"name", "z"}})),
            "error: Invalid argument (os error 22)");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(FileRename, RefusedNamesAndTakenNamesChangeNothing) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "a.txt", "a");
  make_file(dir / "b.txt", "b");
  fs::create_symlink("nowhere", dir / "dangling");
  const std::string a = (dir / "a.txt").string();
  // Characters that Linux itself allows in names, such as ":" and "?", are refused too. The last
  // name is an "n" followed by a NUL, kept by its explicit length.
  for (const std::string& name : std::vector<std::string>{"", "x/y", "x\\y", "c:", "what?", "*", "\"q\"", "<",
                                                          ">", "|", std::string("n\0", 2)})
    EXPECT_EQ(text_of(fm("fm_rename", {{"path", a}, {"name", name}})), "error: invalid name") << name;
  // "." and ".." get past the name check but exist in each folder, so they answer as taken. So
  // does the file's own present name, and a link that leads nowhere.
  for (const char* name : {"b.txt", "dangling", "a.txt", "..", "."})
    EXPECT_EQ(text_of(fm("fm_rename", {{"path", a}, {"name", name}})),
              "error: a file with this name already exists")
        << name;
  // The root has no last part that could be replaced.
  EXPECT_EQ(text_of(fm("fm_rename", {{"path", "/"}, {"name", "x"}})),
            "error: Invalid argument (os error 22)");
  EXPECT_EQ(text_of(fm("fm_rename", {{"path", (dir / "missing").string()}, {"name", "x"}})),
            "error: No such file or directory (os error 2)");
  EXPECT_EQ(orvik::testing::read_file(dir / "a.txt"), "a");
  EXPECT_EQ(orvik::testing::read_file(dir / "b.txt"), "b");

  // A change of case alone is a new name here, which relies on a file system that tells case
  // apart.
  EXPECT_EQ(text_of(fm("fm_rename", {{"path", a}, {"name", "A.TXT"}})), path_answer(dir / "A.TXT"));
  fs::create_directories(dir / "folder");
  EXPECT_EQ(text_of(fm("fm_rename", {{"path", (dir / "folder" / ".").string()}, {"name", "renamed"}})),
            path_answer(dir / "renamed"))
      << "a/. renames a";
}

// renameat2 on a file system that refuses RENAME_NOREPLACE, as NFS and many FUSE systems do.
struct NoFlagFileSystem {
  int plain_error = 0;            // what the plain rename answers, 0 to do it
  std::string plant_before_once;  // a path made just before the first refusal, as a racing writer would
  // Returns an errno value, or 0 for success, rather than -1 with errno set.
  int operator()(const char* from, const char* to, unsigned flags) {
    if (flags != 0) {
      // The path is cleared after use, so a second attempt at another name meets no new racer.
      if (!plant_before_once.empty()) {
        make_file(plant_before_once, "racer");
        plant_before_once.clear();
      }
      // What renameat2 gives for a flag that the file system does not support.
      return EINVAL;
    }
    if (plain_error != 0) return plain_error;
    // Without flags a rename replaces its target, so a file that someone else put there would be
    // lost unless the caller has reserved the name.
    return system_rename(from, to, 0);
  }
};

TEST(NoReplaceRename, WhereTheFlagIsRefusedTheNameIsReservedFirst) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "file", "f");
  make_file(dir / "folder" / "inner", "i");
  NoFlagFileSystem plain;
  // std::ref hands over this very object, so a change of its state, such as the cleared path,
  // lasts from one call to the next.
  EXPECT_EQ(text_of(fm_rename((dir / "file").string(), "moved", std::ref(plain))),
            path_answer(dir / "moved"));
  // A folder needs a reservation of its own kind: a plain rename puts a folder over an empty
  // folder, but not over a file.
  EXPECT_EQ(text_of(fm_rename((dir / "folder").string(), "moved folder", std::ref(plain))),
            path_answer(dir / "moved folder"));
  EXPECT_EQ(orvik::testing::read_file(dir / "moved folder" / "inner"), "i");

  // Someone takes the name between the check and the rename: the reservation finds it.
  NoFlagFileSystem racing{.plain_error = 0, .plant_before_once = (dir / "late").string()};
  EXPECT_EQ(text_of(fm_rename((dir / "moved").string(), "late", std::ref(racing))),
            "error: a file with this name already exists");
  EXPECT_EQ(orvik::testing::read_file(dir / "late"), "racer");
  make_file(dir / "src" / "x.txt", "x");
  NoFlagFileSystem racing_move{.plain_error = 0, .plant_before_once = (dir / "dest" / "x.txt").string()};
  fs::create_directories(dir / "dest");
  // "x.txt" is free when the move starts and is taken by the racer at the first refusal. A rename
  // asked for one exact name and reports the clash; a move goes on to "x (2).txt".
  EXPECT_EQ(
      text_of(fm_move({(dir / "src" / "x.txt").string()}, (dir / "dest").string(), std::ref(racing_move))),
      R"({"done":1})");
  EXPECT_EQ(orvik::testing::read_file(dir / "dest" / "x (2).txt"), "x") << "the next number";
  EXPECT_EQ(orvik::testing::read_file(dir / "dest" / "x.txt"), "racer");

  // The plain rename fails: the reservation made for it goes, nothing else does.
  NoFlagFileSystem refusing{.plain_error = EACCES, .plant_before_once = {}};
  EXPECT_EQ(text_of(fm_rename((dir / "moved").string(), "never", std::ref(refusing))),
            "error: Permission denied (os error 13)");
  EXPECT_FALSE(is_there(dir / "never"));
  // Once more with a folder, whose reservation has to be removed as a folder.
  EXPECT_EQ(text_of(fm_rename((dir / "moved folder").string(), "never", std::ref(refusing))),
            "error: Permission denied (os error 13)");
  EXPECT_FALSE(is_there(dir / "never"));
  // "moved" is still here because its rename to "late" failed as well.
  EXPECT_TRUE(is_there(dir / "moved"));
  EXPECT_TRUE(is_there(dir / "moved folder" / "inner"));
}

TEST(FileOpen, XdgOpenGetsOneAbsolutePath) {
  const fs::path dir = testing::fresh_tree();
  const fs::path before = fs::current_path();
  // Relative paths given to fm_open resolve against the current folder. That is shared by the
  // whole process, so it is put back at the end.
  fs::current_path(dir);
  {
    orvik::testing::FakeBin bin;
    const auto open = bin.record("xdg-open");
    // A missing file is still handed on. "-x" would look like an option and the last one like a
    // web address; made absolute, both are plain paths below `dir`.
    for (const std::string& path :
         {(dir / "missing").string(), std::string("-x"), std::string("https://x.example/")})
      EXPECT_EQ(text_of(fm("fm_open", {{"path", path}})), "null") << path;
    ASSERT_TRUE(open.called(3));
    auto calls = open.calls();
    // Sorted, so that the order in which the programs recorded their calls does not matter.
    std::ranges::sort(calls);
    EXPECT_EQ(calls, (std::vector<orvik::testing::Call>{{(dir / "-x").string()},
                                                        {dir.string() + "/https://x.example/"},
                                                        {(dir / "missing").string()}}));
    bin.only();
    // A program that cannot be started gives an error rather than "null".
    bin.remove("xdg-open");
    EXPECT_EQ(text_of(fm("fm_open", {{"path", dir.string()}})),
              "error: No such file or directory (os error 2)");
  }
  fs::current_path(before);
}

TEST(FileOpen, TheRealXdgOpenReachesTheDesktopEntryForTheFileType) {
  const fs::path dir = testing::fresh_tree();
  const orvik::testing::FakeProgram recorder(dir / "bin" / "recorder");
  const auto data = platform::env_var("XDG_DATA_HOME"), config = platform::env_var("XDG_CONFIG_HOME");
  // The entries below are written into these two folders, so the test needs both variables set.
  ASSERT_TRUE(data && config);
  // The file name has to match the one in mimeapps.list, which ties text/plain to it. "%f" is
  // replaced by the path of the opened file.
  make_file(fs::path(*data) / "applications" / "orvik-recorder.desktop",
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.path().string() +
                " %f\nMimeType=text/plain;\n");
  make_file(fs::path(*config) / "mimeapps.list",
            "[Default Applications]\ntext/plain=orvik-recorder.desktop\n");
  make_file(dir / "notes.txt", "plain text");
  // xdg-open's generic mode: no desktop named, no browser preferred, some display.
  orvik::testing::ScopedEnv env;
  // std::nullopt removes a variable, as opposed to setting it empty.
  env.set("DISPLAY", ":77").set("BROWSER", std::nullopt);
  for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                           "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
    env.set(name, std::nullopt);
  EXPECT_EQ(text_of(fm("fm_open", {{"path", (dir / "notes.txt").string()}})), "null");
  ASSERT_TRUE(recorder.called());
  // The path must arrive as a single argument, after passing through xdg-open and the desktop
  // entry.
  EXPECT_EQ(recorder.calls(), (std::vector<orvik::testing::Call>{{(dir / "notes.txt").string()}}));
}

}  // namespace
}  // namespace orvik::file_manager
