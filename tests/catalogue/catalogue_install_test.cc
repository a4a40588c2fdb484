#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "platform/environment.h"
#include "sendal/catalogue/catalogue_install_commands.h"
#include "sendal/download_commands.h"
#include "sendal/download_slot.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"
#include "test_support.h"

namespace orvik::sendal::test {
namespace {

using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;

fs::path sendal_folder() { return fs::path(std::getenv("TMPDIR")) / "orvik-sendal"; }

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

DownloadApp make_catalogue_app(const InstallerKeys& keys) {
  auto table = std::make_shared<framework::CommandTable>();
  register_catalogue_commands(*table);
  register_catalogue_install_commands(*table, keys);
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  register_download_slots(*app);
  return {app, table};
}

// Every file under the download folder, relative to it, in order.
std::vector<std::string> files_left() {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(sendal_folder(), error), end; !error && it != end; ++it) {
    if (it->is_regular_file())
      files.push_back(it->path().lexically_relative(sendal_folder()).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether `file` is `name` alone in a fresh folder of the download folder.
bool taken_aside(const fs::path& file, const std::string& name) {
  return file.filename() == name && file.parent_path().parent_path() == sendal_folder() &&
         file.parent_path().filename().string().starts_with("install-");
}

// A Windows installer signed by the publisher, made once; it is streamed under any name.
const std::string& signed_setup() {
  static const std::string bytes = [] {
    const auto& s = signers();
    return read_file(make_pe(fresh_test_folder("setup-"), "setup.exe", s.leaf_cert, s.leaf_key));
  }();
  return bytes;
}

Call operator+(Call head, const Call& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The argument of `call` that is the installer's file.
std::string file_argument(const Call& call) {
  auto file =
      std::find_if(call.begin(), call.end(), [](const auto& a) { return a.find("/install-") != a.npos; });
  return file == call.end() ? std::string() : *file;
}

// Delivers a call the way the page's bridge does and does not wait for its answer, so that the
// next call can follow at once.
std::future<Result<Json>> send(const DownloadApp& d, const std::string& name) {
  auto answer = std::make_shared<std::promise<Result<Json>>>();
  auto future = answer->get_future();
  framework::Responder responder = framework::testing::value_responder(
      [answer](Result<Json> result) { answer->set_value(std::move(result)); });
  framework::CommandCall call(name, Json::object(), nullptr, d.app, {"orvik://localhost", true, true, "main"},
                              responder);
  EXPECT_TRUE(framework::dispatch(*d.table, call)) << name;
  return future;
}

class CatalogueInstall : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(sendal_folder()); }

  void download(const std::string& name, const std::string& bytes,
                std::optional<std::uint64_t> total = {}) const {
    ASSERT_TRUE(d.download("orvik_sendal_begin", name, bytes, total));
  }
  DownloadSlot slot() const { return *d.app->states().get<CatalogueSlot>()->lock(); }

  // The machine's own desktop entries (an installed edition's among them) are no input here.
  orvik::testing::ScopedEnv data_dirs{"XDG_DATA_DIRS", fresh_test_folder("system-data-").string()};
  FakeBin bin;
  FakeProgram cmd = bin.record("cmd");
  FakeProgram xdg_open = bin.record("xdg-open");
  DownloadApp d = make_catalogue_app(signers().keys());
};

TEST_F(CatalogueInstall, WindowsInstallersRunThroughCmdAndWaitAndTheFileGoes) {
  const struct {
    std::string name;
    Json kind;
    int code;
    std::string signal;
    std::vector<std::string> tail;  // after "/C start "" /wait"; "FILE" stands for the file
    std::string answer;
  } cases[] = {
      {"Setup.exe", nullptr, 0, "", {"FILE", "/S"}, R"({"exit":0})"},
      {"Setup.EXE", "msi", 7, "", {"FILE", "/S"}, R"({"exit":7})"},
      {"Tool.msi", "exe", 3, "", {"msiexec", "/i", "FILE", "/qn"}, R"({"exit":3})"},
      {"Tool.MsI", nullptr, 0, "", {"msiexec", "/i", "FILE", "/qn"}, R"({"exit":0})"},
      {"Killed.exe", nullptr, 0, "TERM", {"FILE", "/S"}, R"({"exit":143})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cmd.exit_with(c.code);
    if (!c.signal.empty()) cmd.die_by(c.signal);
    download(c.name, signed_setup());
    Json args = Json::object();
    if (!c.kind.is_null()) args["kind"] = c.kind;
    EXPECT_EQ(text_of(d.invoke("orvik_sendal_install", args)), c.answer);

    ASSERT_FALSE(cmd.calls().empty());
    Call call = cmd.calls().back();
    auto file = std::find(call.begin(), call.end(), file_argument(call));
    ASSERT_NE(file, call.end());
    EXPECT_TRUE(taken_aside(*file, c.name)) << *file;
    *file = "FILE";
    EXPECT_EQ(call, (Call{"/C", "start", "", "/wait"}) + c.tail);
    EXPECT_EQ(files_left(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(sendal_folder())) << "the installer's folder goes with it";
    EXPECT_FALSE(slot().path);
  }
}

TEST_F(CatalogueInstall, CmdThatCannotBeStartedAnswersTheSystemTextAndKeepsTheFile) {
  fs::remove(cmd.path());
  download("Setup.exe", signed_setup());
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), "error: No such file or directory (os error 2)");
  const auto left = files_left();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(taken_aside(sendal_folder() / left[0], "Setup.exe")) << left[0];
  EXPECT_EQ(read_file(sendal_folder() / left[0]), signed_setup());
  EXPECT_FALSE(slot().path);
}

TEST_F(CatalogueInstall, IncompleteDownloadsAreDeletedAndNothingRuns) {
  const std::string bytes = signed_setup();
  const struct {
    const char* what;
    std::string streamed;
    std::optional<std::uint64_t> total;
    std::string appended_outside;
  } cases[] = {
      {"nothing received", "", std::nullopt, ""},
      {"nothing received of a known total", "", 0, ""},
      {"total differs from written", bytes, bytes.size() + 1, ""},
      {"file longer than written", bytes, std::nullopt, "tail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    download("Setup.exe", c.streamed, c.total);
    if (!c.appended_outside.empty()) {
      write_file(sendal_folder() / "Setup.exe",
                 read_file(sendal_folder() / "Setup.exe") + c.appended_outside);
    }
    EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), "error: incomplete download");
    EXPECT_EQ(files_left(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(sendal_folder()));
    EXPECT_FALSE(slot().path);
  }
  EXPECT_TRUE(cmd.calls().empty());
}

TEST_F(CatalogueInstall, AFileRemovedSinceBeginIsAnIncompleteDownload) {
  download("Setup.exe", signed_setup());
  fs::remove(sendal_folder() / "Setup.exe");
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), "error: incomplete download");
  EXPECT_TRUE(fs::is_empty(sendal_folder()));
}

TEST_F(CatalogueInstall, AnInstallerWithoutThePublishersSignatureGoesBackUnstarted) {
  const auto& s = signers();
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"unsigned", read_file(make_pe(fresh_test_folder("pe-"), "plain.exe"))},
      {"another signer",
       read_file(make_pe(fresh_test_folder("pe-"), "other.exe", s.other_cert, s.other_key))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    download("Setup.exe", c.bytes);
    auto answer = d.invoke("orvik_sendal_install");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with("installer signature not verified: ")) << answer.error();
    EXPECT_EQ(files_left(), std::vector<std::string>{"Setup.exe"}) << "no copy lingers aside";
    EXPECT_EQ(read_file(sendal_folder() / "Setup.exe"), c.bytes);
    EXPECT_FALSE(slot().path);
    fs::remove_all(sendal_folder());
  }

  // A download begun meanwhile under the same name stays as the page made it.
  download("Setup.exe", cases[0].bytes);
  auto refused = send(d, "orvik_sendal_install");
  ASSERT_TRUE(d.download("orvik_sendal_begin", "Setup.exe", "the next download"));
  EXPECT_FALSE(refused.get());
  EXPECT_EQ(files_left(), std::vector<std::string>{"Setup.exe"});
  EXPECT_EQ(read_file(sendal_folder() / "Setup.exe"), "the next download");
  EXPECT_TRUE(cmd.calls().empty());
}

// What installs of an earlier run left: the copies they verified and started, and what they
// took aside. A new run removes those, and nothing else.
TEST_F(CatalogueInstall, ANewRunRemovesWhatEarlierInstallsLeft) {
  const auto tmp = sendal_folder().parent_path();
  const auto victim = fresh_test_folder("victim-");
  write_file(victim / "kept", "precious");
  for (const char* folder : {"orvik-update", "orvik-sendal"}) {
    fs::create_directories(tmp / folder / "install-a1b2c3");
    write_file(tmp / folder / "install-a1b2c3" / "Setup.exe", "started earlier");
    write_file(tmp / folder / "tool.deb", "a download");
    write_file(tmp / folder / "install-notes", "not a folder");
    fs::create_directory_symlink(victim, tmp / folder / "install-link");
  }
  make_catalogue_app(InstallerKeys{});
  for (const char* folder : {"orvik-update", "orvik-sendal"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(fs::exists(tmp / folder / "install-a1b2c3"));
    EXPECT_TRUE(fs::exists(tmp / folder / "tool.deb"));
    EXPECT_TRUE(fs::exists(tmp / folder / "install-notes"));
    EXPECT_TRUE(fs::is_symlink(tmp / folder / "install-link"));
  }
  EXPECT_EQ(read_file(victim / "kept"), "precious");
  fs::remove_all(tmp / "orvik-update");
}

TEST_F(CatalogueInstall, ASecondInstallFindsTheSlotEmptied) {
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), "error: no download in progress");
  download("Setup.exe", signed_setup());
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), R"({"exit":0})");
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), "error: no download in progress");
  EXPECT_EQ(cmd.calls().size(), 1u);
}

TEST_F(CatalogueInstall, ABeginWithTheSameNameDuringAnInstallChangesNothingOfIt) {
  download("Setup.exe", signed_setup());
  cmd.hold();
  auto install = std::async(std::launch::async, [this] { return d.invoke("orvik_sendal_install"); });
  ASSERT_TRUE(cmd.called());
  const fs::path started = file_argument(cmd.calls()[0]);

  ASSERT_TRUE(d.download("orvik_sendal_begin", "Setup.exe", "the next download"));
  EXPECT_EQ(read_file(started), signed_setup());
  EXPECT_EQ(read_file(sendal_folder() / "Setup.exe"), "the next download");

  cmd.release();
  EXPECT_EQ(text_of(install.get()), R"({"exit":0})");
  EXPECT_FALSE(fs::exists(started));
  EXPECT_EQ(files_left(), std::vector<std::string>{"Setup.exe"});
  EXPECT_EQ(slot().path, sendal_folder() / "Setup.exe");
  EXPECT_EQ(slot().written, std::string("the next download").size());
}

// Installers run on the blocking pool, never on a worker: as many waiting installers as there
// are workers, and one more, leave the other asynchronous commands answering at once.
TEST_F(CatalogueInstall, RunningInstallersHoldNoWorker) {
  d.table->add("test_ping", framework::RunsOn::async_task,
               [](framework::CommandCall& call) { call.resolve(true); });
  cmd.hold();
  const unsigned installs = std::thread::hardware_concurrency() + 1;
  std::vector<std::future<Result<Json>>> pending;
  for (unsigned i = 0; i < installs; ++i) {
    download("Setup.exe", signed_setup());
    pending.push_back(send(d, "orvik_sendal_install"));
  }
  ASSERT_TRUE(cmd.called(installs));

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(d.invoke("test_ping"), Result<Json>(true));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));
  cmd.release();
  for (auto& answer : pending) EXPECT_EQ(text_of(answer.get()), R"({"exit":0})");
}

// The page may begin its next download as soon as it has asked for an install: the install
// judges the bytes it was asked to install, and the new download is whole.
TEST_F(CatalogueInstall, ABeginRightAfterAnInstallHarmsNeither) {
  const std::string next = "the next download, in two chunks";
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    download("Setup.exe", signed_setup());
    auto install = send(d, "orvik_sendal_install");
    ASSERT_TRUE(d.download("orvik_sendal_begin", "Setup.exe", next, next.size(), next.size() / 2));
    EXPECT_EQ(text_of(install.get()), R"({"exit":0})");
    EXPECT_EQ(read_file(sendal_folder() / "Setup.exe"), next);
    EXPECT_EQ(slot().written, next.size());
  }
  EXPECT_EQ(cmd.calls().size(), 30u);
}

TEST_F(CatalogueInstall, APackageIsHandedToXdgOpenAndKept) {
  const auto folder = fresh_test_folder("deb-");
  const auto deb = make_deb(folder, "tool.deb", "xz");
  sign_deb(deb, signers().publisher);
  for (int code : {0, 5}) {
    SCOPED_TRACE(code);
    xdg_open.exit_with(code);
    download("Tool_1.0.DEB", read_file(deb));
    EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), fmt::format(R"({{"exit":{}}})", code));
    ASSERT_FALSE(xdg_open.calls().empty());
    const Call call = xdg_open.calls().back();
    ASSERT_EQ(call.size(), 1u);
    EXPECT_TRUE(taken_aside(call[0], "Tool_1.0.DEB")) << call[0];
    EXPECT_EQ(read_file(call[0]), read_file(deb));
  }
  EXPECT_TRUE(cmd.calls().empty());
}

// An AppImage is kept the way AppImages are on a desktop: in ~/Applications with a desktop entry,
// so that it outlives the temporary folder, shows in the installed list and launches.
TEST_F(CatalogueInstall, AnAppImageIsInstalledForTheUserThenStarted) {
  const auto folder = fresh_test_folder("appimage-");
  const auto record = folder / "started";
  ASSERT_TRUE(platform::set_env_var("ORVIK_TEST_RECORD", record.string()));
  const fs::path applications = fs::path(std::getenv("HOME")) / "Applications";
  const fs::path entries = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
  fs::remove_all(applications);
  const auto first = make_appimage(folder, "one.AppImage", signers().publisher);
  const auto second = make_appimage(folder, "two.AppImage", signers().publisher);
  const fs::path installed = applications / "Tool.AppImage";
  const auto started = [&] { return read_file(record); };

  download("Tool.AppImage", read_file(first));
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install", {{"version", "2.1"}})), R"({"exit":0})");
  ASSERT_TRUE(eventually([&] { return fs::exists(record); }));
  EXPECT_EQ(started(), installed.string() + "\n");
  EXPECT_EQ(read_file(installed), read_file(first));
  EXPECT_EQ(fs::status(installed).permissions(), static_cast<fs::perms>(0755));
  EXPECT_EQ(fs::status(applications).permissions(), static_cast<fs::perms>(0755));
  EXPECT_EQ(files_left(), std::vector<std::string>{}) << "nothing is left in the temporary folder";
  EXPECT_EQ(read_file(entries / "orvik-Tool.desktop"),
            "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + installed.string() +
                "\"\nX-Orvik-Version=2.1\n");
  EXPECT_EQ(d.invoke("orvik_sendal_installed"),
            Result<Json>(Json::array({{{"icon", ""},
                                       {"key", "orvik-Tool.desktop"},
                                       {"location", applications.string()},
                                       {"name", "Tool"},
                                       {"version", "2.1"}}})));
  EXPECT_EQ(d.invoke("orvik_sendal_launch", {{"path", installed.string()}}), Result<Json>(nullptr));
  ASSERT_TRUE(eventually([&] { return started() == installed.string() + "\n" + installed.string() + "\n"; }));

  // A later version replaces its own earlier file; the page gave no version this time.
  download("Tool.AppImage", read_file(second));
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")), R"({"exit":0})");
  EXPECT_EQ(read_file(installed), read_file(second));
  EXPECT_EQ(read_file(entries / "orvik-Tool.desktop"),
            "[Desktop Entry]\nType=Application\nName=Tool\nExec=\"" + installed.string() + "\"\n");

  // Someone else's file of that name is never replaced.
  write_file(applications / "Other.AppImage", "not ours");
  download("Other.AppImage", read_file(first));
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_install")),
            "error: another program's file stands at " + (applications / "Other.AppImage").string());
  EXPECT_EQ(read_file(applications / "Other.AppImage"), "not ours");
  EXPECT_FALSE(fs::exists(entries / "orvik-Other.desktop"));
  EXPECT_TRUE(cmd.calls().empty());
  EXPECT_TRUE(xdg_open.calls().empty());
}

TEST_F(CatalogueInstall, AKindThatIsNotTextIsRefusedBeforeTheSlotIsTouched) {
  download("Setup.exe", signed_setup());
  auto answer = d.invoke("orvik_sendal_install", {{"kind", 5}});
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().starts_with("invalid args `kind` for command `orvik_sendal_install`: "))
      << answer.error();
  EXPECT_EQ(slot().path, sendal_folder() / "Setup.exe");
}

}  // namespace
}  // namespace orvik::sendal::test

namespace orvik::sendal::test {
namespace {

TEST(CatalogueRows, RunWhereTheDispatcherTableSays) {
  framework::CommandTable table;
  register_catalogue_install_commands(table, InstallerKeys{});
  const std::pair<const char*, framework::RunsOn> rows[] = {
      {"orvik_sendal_install", framework::RunsOn::main_thread},
      {"orvik_sendal_installed", framework::RunsOn::async_task},
      {"orvik_sendal_launch", framework::RunsOn::main_thread},
  };
  ASSERT_EQ(table.entries().size(), std::size(rows));
  for (const auto& [name, runs_on] : rows) {
    ASSERT_NE(table.find(name), nullptr) << name;
    EXPECT_EQ(table.find(name)->runs_on, runs_on) << name;
  }
}

}  // namespace
}  // namespace orvik::sendal::test
