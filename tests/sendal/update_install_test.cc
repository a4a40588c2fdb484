/*
 * Drives the update commands of a headless app through begin, chunks and install, then checks what
 * was started, with which arguments, and whether the app exits. The fixture puts recording
 * programs first on PATH; they run as separate processes, so a test waits with eventually for
 * their records before it reads them. One app and its slot serve a whole test, so each install
 * starts from what the one before it left. The chunk failure test needs a process-wide limit and
 * runs in a child process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/file_size_signal.h"
#include "platform/process.h"
#include "sendal/download_slot.h"
#include "support/no_dac.h"
#include "test_support.h"

namespace orvik::sendal::test {
namespace {

using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;
using orvik::testing::ScopedEnv;

fs::path tmp() { return fs::path(std::getenv("TMPDIR")); }

// The prefix is added here, so one string comparison covers both outcomes: a chunk's answer of
// 3000 reads "3000", a failure reads "error: " and its message.
std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

// A then-script for a recording fake: it keeps a copy of each file it was handed, as the file was
// when the fake ran, in `records`.
std::string keeps_handed_files(const fs::path& records, const std::string& name) {
  // $$ stays outside the quotes so that the shell running the fake puts its process id there; two
  // calls of cmd thus keep cmd.content.4711 and cmd.content.4712 side by side.
  const std::string kept = shell_quoted((records / name).string()) + ".content.$$";
  // The copy is written under a .part name and renamed when complete, so a test polling the folder
  // never reads half a file. Arguments that name no regular file, such as switches, are passed
  // over.
  return "for a in \"$@\"; do if [ -f \"$a\" ]; then cat \"$a\" > " + kept + ".part && mv " + kept +
         ".part " + kept + "; fi; done\nexit 0";
}

// Recording stand-ins for "cmd" and "xdg-open", first on PATH. Each keeps a copy of the file it
// was handed once it runs, so a test that holds it can change the download before it opens it.
class UpdateInstall : public ::testing::Test {
 protected:
  // The members, the app included, are built before this runs, so the folder left by an earlier
  // test is removed before this app's first begin.
  void SetUp() override { fs::remove_all(tmp() / "orvik-update"); }

  // The copies `fake` kept so far.
  std::vector<std::string> contents_of(const FakeProgram& fake) const {
    std::vector<std::string> found;
    const std::string prefix = fake.path().filename().string() + ".content.";
    for (const auto& entry : fs::directory_iterator(records)) {
      const auto name = entry.path().filename().string();
      if (name.starts_with(prefix) && !name.ends_with(".part")) found.push_back(read_file(entry.path()));
    }
    return found;
  }
  // Gives an empty string when nothing is kept yet. With several copies the unspecified directory
  // order picks one, so it suits tests whose copies are all alike.
  std::string content_of(const FakeProgram& fake) const {
    const auto found = contents_of(fake);
    return found.empty() ? std::string() : found.front();
  }
  // The finished calls of `fake` (those whose copy is kept), each its argument lines in brackets.
  std::vector<std::string> records_of(const FakeProgram& fake) const {
    const auto calls = fake.calls();
    std::vector<std::string> found;
    // A call may be recorded before its copy is finished, so the smaller count is the bound: two
    // calls with one copy give one record, that of the first call.
    for (std::size_t i = 0; i < std::min(calls.size(), contents_of(fake).size()); ++i) {
      std::string lines;
      for (const auto& argument : calls[i]) lines += "[" + argument + "]\n";
      found.push_back(lines);
    }
    return found;
  }

  bool exited() const { return d.app->exit_code() == 0; }
  std::optional<fs::path> slot_of_path() const { return d.app->states().get<UpdateSlot>()->lock()->path; }

  // Order matters here: records and bin are used to build the members below them, and
  // ORVIK_TEST_RECORD is set before the app is made. Destruction runs in reverse, so the app goes
  // first.
  fs::path records = fresh_test_folder("records-");
  FakeBin bin;
  FakeProgram cmd = bin.record("cmd", keeps_handed_files(records, "cmd"));
  FakeProgram xdg_open = bin.record("xdg-open", keeps_handed_files(records, "xdg-open"));
  ScopedEnv appimage_record{"ORVIK_TEST_RECORD", (records / "appimage").string()};
  DownloadApp d = make_download_app(signers().keys());
};

// The copy that was started: a fresh private folder beside the download, the download's name.
void expect_private_copy_of(const std::string& started, const fs::path& download) {
  const fs::path copy(started);
  EXPECT_EQ(copy.filename(), download.filename());
  EXPECT_EQ(copy.parent_path().parent_path(), download.parent_path());
  EXPECT_NE(copy.parent_path(), download.parent_path());
  EXPECT_EQ(fs::status(copy.parent_path()).permissions(), fs::perms::owner_all);
}

TEST_F(UpdateInstall, WindowsInstallersGoThroughCmdStartWithTheUpdateSwitches) {
  const auto& s = signers();
  const auto pe = read_file(make_pe(fresh_test_folder("pe-"), "x.exe", s.leaf_cert, s.leaf_key));
  // The first name tries to climb out of the download folder, and both endings are in upper case;
  // the same PE bytes serve for the .MSI name too.
  for (const std::string name : {"../../Setup (1).EXE", "SETUP.MSI"}) {
    SCOPED_TRACE(name);
    auto path = d.download("orvik_update_begin", name, pe, pe.size(), 1000);
    ASSERT_TRUE(path) << path.error();
    auto installed = d.invoke("orvik_update_install");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(*installed, *path);
    EXPECT_EQ(slot_of_path(), fs::path(path->get<std::string>()));
  }
  ASSERT_TRUE(eventually([&] { return records_of(cmd).size() == 2; }));
  for (const auto& record : records_of(cmd)) {
    const auto& lines = record;
    // The start command of cmd takes a quoted first argument as the window title, so the empty one
    // fills that place and the installer's path is not taken for it.
    EXPECT_TRUE(lines.starts_with("[/C]\n[start]\n[]\n[" + (tmp() / "orvik-update").string() + "/install-"))
        << lines;
    EXPECT_TRUE(lines.ends_with("]\n[/S]\n[/UPDATE]\n[/R]\n")) << lines;
  }
  EXPECT_EQ(content_of(cmd), pe);
  EXPECT_TRUE(eventually([&] { return exited(); }));
}

TEST_F(UpdateInstall, AnswersBeforeTheApplicationExitsAndTheExitFollows) {
  const auto deb = make_deb(fresh_test_folder("deb-"), "tool.deb", "xz");
  sign_deb(deb, signers().publisher);
  ASSERT_TRUE(d.download("orvik_update_begin", "tool.deb", read_file(deb)));
  ASSERT_TRUE(d.invoke("orvik_update_install"));
  EXPECT_FALSE(d.app->exit_code());
  // A begin during the countdown is served, and the exit still comes.
  EXPECT_TRUE(d.invoke("orvik_update_begin", {{"filename", "next.exe"}}));
  EXPECT_TRUE(eventually([&] { return exited(); }));
}

TEST_F(UpdateInstall, DebianPackagesAreHandedToXdgOpenAndAppImagesRunThemselves) {
  const auto& s = signers();
  const auto dir = fresh_test_folder("kinds-");
  const auto deb = make_deb(dir, "tool.deb", "gzip");
  sign_deb(deb, s.publisher);
  ASSERT_TRUE(d.download("orvik_update_begin", "tool.deb", read_file(deb)));
  ASSERT_TRUE(d.invoke("orvik_update_install"));
  ASSERT_TRUE(eventually([&] { return records_of(xdg_open).size() == 1; }));
  const auto opened = records_of(xdg_open)[0];
  // Strips the bracket in front and the bracket and newline behind: "[/a/b]\n" has 7 characters,
  // and 4 from position 1 are "/a/b".
  expect_private_copy_of(opened.substr(1, opened.size() - 3), tmp() / "orvik-update" / "tool.deb");
  EXPECT_EQ(content_of(xdg_open), read_file(deb));

  const auto appimage = make_appimage(dir, "Tool.AppImage", s.publisher);
  auto path = d.download("orvik_update_begin", "Tool.AppImage", read_file(appimage));
  ASSERT_TRUE(path);
  ASSERT_TRUE(d.invoke("orvik_update_install"));
  ASSERT_TRUE(eventually([&] { return fs::exists(records / "appimage"); }));
  const auto ran = read_file(records / "appimage");
  const fs::path started = ran.substr(0, ran.size() - 1);
  expect_private_copy_of(started, path->get<std::string>());
  EXPECT_EQ(fs::status(started).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // The private copy is executable, while the download itself stays without the owner's execute
  // bit.
  EXPECT_EQ(fs::status(path->get<std::string>()).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(cmd.calls().empty());
}

// Run from an AppImage, the shell's AppImage update replaces that AppImage and starts it there.
TEST_F(UpdateInstall, AnAppImageUpdateReplacesTheAppImageTheUserStarts) {
  const auto& s = signers();
  const auto dir = fresh_test_folder("running-");
  const auto update = make_appimage(dir, "Update.AppImage", s.publisher);
  const auto running = dir / "apps" / "orvik-shell";  // the runtime names the file, whatever it is called
  fs::create_directory(running.parent_path());
  write_file(running, "the version running now");
  // 0750 is unlike the usual modes of a new file, so the later check shows that the mode was taken
  // over from the replaced file.
  fs::permissions(running, static_cast<fs::perms>(0750));
  ScopedEnv appimage("APPIMAGE", running.string());

  auto path = d.download("orvik_update_begin", "Orvik.AppImage", read_file(update));
  ASSERT_TRUE(path);
  EXPECT_EQ(d.invoke("orvik_update_install"), *path);
  ASSERT_TRUE(eventually([&] { return fs::exists(records / "appimage"); }));
  // The image reports its own path, so this shows that it ran from the place of the old one and
  // not from a private copy.
  EXPECT_EQ(read_file(records / "appimage"), running.string() + "\n");
  EXPECT_EQ(read_file(running), read_file(update));
  EXPECT_EQ(fs::status(running).permissions(), static_cast<fs::perms>(0750));
  EXPECT_EQ(fs::directory_iterator(running.parent_path())->path(), running) << "nothing else beside it";
  for (const auto& entry : fs::directory_iterator(tmp() / "orvik-update"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("install-")) << entry.path();
  ASSERT_TRUE(eventually([&] { return exited(); }));

  // A package, or an APPIMAGE that names no file, takes the usual route.
  fs::remove(records / "appimage");
  // The old record was removed first, so the wait below can only be met by the second start.
  ScopedEnv missing("APPIMAGE", (dir / "gone.AppImage").string());
  ASSERT_TRUE(d.download("orvik_update_begin", "Orvik.AppImage", read_file(update)));
  ASSERT_TRUE(d.invoke("orvik_update_install"));
  ASSERT_TRUE(eventually([&] { return fs::exists(records / "appimage"); }));
  const auto ran = read_file(records / "appimage");
  expect_private_copy_of(ran.substr(0, ran.size() - 1), tmp() / "orvik-update" / "Orvik.AppImage");
  EXPECT_FALSE(fs::exists(dir / "gone.AppImage"));
}

// Where the AppImage's folder cannot be written, nothing is started and the shell runs on.
TEST_F(UpdateInstall, AnAppImageThatCannotBeReplacedIsReported) {
  const auto update = make_appimage(fresh_test_folder("update-"), "Update.AppImage", signers().publisher);
  const auto running = fresh_test_folder("running-") / "Orvik.AppImage";
  write_file(running, "the version running now");
  ScopedEnv appimage("APPIMAGE", running.string());
  ASSERT_TRUE(d.download("orvik_update_begin", "Orvik.AppImage", read_file(update)));
  fs::permissions(running.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  // A process with root's privileges is not held by mode bits, so the install runs without that
  // override.
  orvik::testing::run_without_dac([&] {
    EXPECT_EQ(text_of(d.invoke("orvik_update_install")),
              "error: Failed to replace the AppImage: Permission denied (os error 13)");
  });
  fs::permissions(running.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read_file(running), "the version running now");
  EXPECT_FALSE(fs::exists(records / "appimage"));
}

TEST_F(UpdateInstall, AProgramThatCannotStartIsReportedAndTheShellRunsOn) {
  const auto deb = make_deb(fresh_test_folder("deb-"), "tool.deb", "xz");
  sign_deb(deb, signers().publisher);
  ASSERT_TRUE(d.download("orvik_update_begin", "tool.deb", read_file(deb)));
  // Only the checker is left on PATH.
  const auto bare = fresh_test_folder("bare-");
  // gpgv is looked up while PATH is still whole; the dereference needs it to be installed.
  fs::create_symlink(*platform::find_program("gpgv"), bare / "gpgv");
  // Hides the fixture's fakes as well, so the signature check passes and the start of xdg-open
  // then finds no program.
  ScopedEnv only_the_checker("PATH", bare.string());
  EXPECT_EQ(text_of(d.invoke("orvik_update_install")),
            "error: Failed to start installer: No such file or directory (os error 2)");
  EXPECT_TRUE(slot_of_path());
  EXPECT_FALSE(d.app->exit_code());
}

TEST_F(UpdateInstall, SizeAndSignatureChecksComeBeforeAnyStart) {
  const auto& s = signers();
  const auto dir = fresh_test_folder("sizes-");
  const auto signed_deb = make_deb(dir, "good.deb", "xz");
  sign_deb(signed_deb, s.publisher);
  const auto unsigned_deb = make_deb(dir, "plain.deb", "xz");
  // The sizes below are cut from these 1000 bytes: substr(100) gives 900, and adding substr(900),
  // the last 100, gives 1100.
  const auto bytes = std::string(1000, 'x');
  // The cases run in order on one app, and each leaves its slot and files to the next. "nothing
  // begun" must stay first, since it needs a slot that no begin has touched.
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string expected;
  } cases[] = {
      {"nothing begun", [] {}, "error: no download in progress"},
      {"begin without a chunk",
       [&] {
         d.invoke("orvik_update_begin", {{"filename", "a.deb"}});
       },
       "error: incomplete download"},
      {"empty with total 0", [&] { d.download("orvik_update_begin", "a.deb", "", 0); },
       "error: incomplete download"},
      {"900 of 1000 announced", [&] { d.download("orvik_update_begin", "a.deb", bytes.substr(100), 1000); },
       "error: size mismatch"},
      {"1100 of 1000 announced",
       [&] { d.download("orvik_update_begin", "a.deb", bytes + bytes.substr(900), 1000); },
       "error: size mismatch"},
      {"the file shortened outside",
       [&] {
         auto path = d.download("orvik_update_begin", "a.deb", bytes, 1000);
         // The slot has counted 1000 bytes, as announced, but the file now holds 900, so the file
         // on disk must be looked at too.
         fs::resize_file(path->get<std::string>(), 900);
       },
       "error: incomplete download"},
      {"the file replaced by a link",
       [&] {
         auto path = d.download("orvik_update_begin", "b.deb", read_file(signed_deb));
         fs::remove(path->get<std::string>());
         // The link leads to a properly signed package, so the refusal comes from the link and not
         // from the content.
         fs::create_symlink(signed_deb, path->get<std::string>());
       },
       "error: incomplete download"},
      {"unsigned", [&] { d.download("orvik_update_begin", "a.deb", read_file(unsigned_deb)); },
       "error: installer signature not verified: no signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    EXPECT_EQ(text_of(d.invoke("orvik_update_install")), c.expected);
  }
  // Failed checks start nothing, leave no copy and keep the download.
  ::usleep(100000);
  EXPECT_TRUE(xdg_open.calls().empty());
  EXPECT_FALSE(d.app->exit_code());
  for (const auto& entry : fs::directory_iterator(tmp() / "orvik-update")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("install-")) << entry.path();
  }
  EXPECT_TRUE(fs::exists(tmp() / "orvik-update" / "a.deb"));
}

// A begin with the same name truncates and refills the download after its check; the installer,
// which opens its file only later, must still get what was checked.
TEST_F(UpdateInstall, ABeginAfterTheCheckNeverChangesWhatIsStarted) {
  const auto deb = make_deb(fresh_test_folder("deb-"), "tool.deb", "xz");
  sign_deb(deb, signers().publisher);
  // Held before the install, so the fake cannot open its file until the download has been
  // overwritten.
  xdg_open.hold();
  ASSERT_TRUE(d.download("orvik_update_begin", "tool.deb", read_file(deb)));
  ASSERT_TRUE(d.invoke("orvik_update_install"));
  ASSERT_TRUE(d.download("orvik_update_begin", "tool.deb", "something else entirely"));
  xdg_open.release();
  ASSERT_TRUE(eventually([&] { return records_of(xdg_open).size() == 1; }));
  EXPECT_EQ(content_of(xdg_open), read_file(deb));
}

// Runs in a process of its own: with a file-size limit and SIGXFSZ ignored, the second chunk's
// write stops part-way and then fails.
[[noreturn]] void chunk_write_fails_part_way() {
  auto d = make_download_app(InstallerKeys{});
  auto fails = [](const std::string& what) {
    std::cerr << what << std::endl;
    std::_Exit(1);
  };
  auto path = d.invoke("orvik_update_begin", {{"filename", "a.exe"}});
  if (!path) fails(path.error());
  // By default SIGXFSZ kills the process; once ignored, a write past the limit fails with EFBIG,
  // error 27, which the command can report.
  platform::ignore_file_size_signal();
  const rlimit limit{4096, 4096};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fails("setrlimit");
  // Two chunks make 6000 bytes against a limit of 4096: the first fits, and of the second 1096
  // bytes are written before the failure.
  const std::string chunk(3000, 'x');
  if (text_of(d.invoke("orvik_update_chunk", {{"data", base64(chunk)}})) != "3000") fails("first chunk");
  const auto second = text_of(d.invoke("orvik_update_chunk", {{"data", base64(chunk)}}));
  if (second != "error: File too large (os error 27)") fails("second chunk: " + second);
  if (fs::file_size(path->get<std::string>()) != 4096) fails("the partial write did not lengthen the file");
  // The slot counts only whole chunks, so it stays at 3000 while the file has 4096; that
  // difference is what the install below must refuse.
  if (d.app->states().get<UpdateSlot>()->lock()->written != 3000) fails("written changed");
  if (d.app->emitted().size() != 1) fails("a failed chunk reported progress");
  const auto install = text_of(d.invoke("orvik_update_install"));
  if (install != "error: incomplete download") fails("install: " + install);
  std::_Exit(0);
}

TEST(ChunkWriteFailure, LeavesWrittenAsItWasAndTheInstallRefused) {
  // Threadsafe style starts the test binary anew for the child instead of going on in a fork,
  // where other threads' locks could stay held.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every failed step ends the child with code 1, so code 0 means that all of them held.
  EXPECT_EXIT(chunk_write_fails_part_way(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvik::sendal::test
