/*
 * Tests how installed programs are found from two sources: the Windows uninstall registry, read
 * through a PowerShell script, and desktop entries under the XDG data folders. Text helpers are
 * checked with tables of inputs and expected results, while the scans run against a fake
 * powershell on PATH and entry files written into a fresh folder. Both sources describe a program
 * with the same five keys: key, name, version, location and icon. Environment variables and the
 * working directory belong to the whole process, so the tests that change them also put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "platform/environment.h"
#include "sendal/catalogue/catalogue_install_commands.h"
#include "sendal/catalogue/desktop_entries.h"
#include "sendal/catalogue/install_location.h"
#include "sendal/catalogue/registry_scan.h"
#include "support/fake_programs.h"

namespace orvik::sendal {
namespace {

namespace fs = std::filesystem;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;

// No parent and an empty parent are different answers: `app.exe` has an empty one, while a bare
// root such as `C:\` or a whole share has none. A `.` part and doubled or trailing separators
// vanish, but `..` is kept rather than resolved, so `C:\Orvik\..\app.exe` gives `C:\Orvik\..`.
TEST(WindowsParentFolder, TakesTheFolderPartOfAWindowsPath) {
  const struct {
    const char* path;
    std::optional<std::string> parent;
  } cases[] = {
      {R"(C:\Program Files\Orvik\app.exe)", R"(C:\Program Files\Orvik)"},
      {R"(C:/Program Files/Orvik/app.exe)", "C:/Program Files/Orvik"},
      {R"(C:\app.exe)", R"(C:\)"},
      {R"(C:app.exe)", "C:"},
      {R"(\app.exe)", R"(\)"},
      {R"(Orvik\app.exe)", "Orvik"},
      {R"(Orvik\\app.exe)", "Orvik"},
      {R"(C:\Orvik\.\app.exe)", R"(C:\Orvik)"},
      {R"(C:\Orvik\..\app.exe)", R"(C:\Orvik\..)"},
      {R"(C:\Orvik\bin\)", R"(C:\Orvik)"},
      {R"(\\server\share\Orvik\app.exe)", R"(\\server\share\Orvik)"},
      {R"(\\server\share\app.exe)", R"(\\server\share\)"},
      {"app.exe", ""},
      {"", std::nullopt},
      {"C:", std::nullopt},
      {R"(C:\)", std::nullopt},
      {R"(\)", std::nullopt},
      {R"(\\server\share)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_parent_folder(c.path), c.parent) << c.path;
}

// A location that is missing, empty or not text is filled; the number 4 is replaced, while
// `E:\Kept` stays. Quotes and the `,0` index are dropped only for working out the folder, and the
// icon field keeps its text. When the icon yields no folder the entry comes back as it was,
// without a new location key, and values that are not objects pass through.
TEST(FillInstallLocation, FillsAnEmptyLocationFromTheIcon) {
  const struct {
    Json entry;
    Json filled;
  } cases[] = {
      {{{"location", ""}, {"icon", R"("C:\Program Files\Orvik\app.exe",0)"}},
       {{"location", R"(C:\Program Files\Orvik)"}, {"icon", R"("C:\Program Files\Orvik\app.exe",0)"}}},
      {{{"icon", R"(""D:\Orvik\x.ico"")"}}, {{"location", R"(D:\Orvik)"}, {"icon", R"(""D:\Orvik\x.ico"")"}}},
      {{{"location", ""}, {"icon", "app.exe,0"}}, {{"location", ""}, {"icon", "app.exe,0"}}},
      {{{"location", ""}, {"icon", ""}}, {{"location", ""}, {"icon", ""}}},
      {{{"location", ""}, {"icon", ",0"}}, {{"location", ""}, {"icon", ",0"}}},
      {{{"location", 4}, {"icon", R"(C:\Orvik\root.exe)"}},
       {{"location", R"(C:\Orvik)"}, {"icon", R"(C:\Orvik\root.exe)"}}},
      {{{"icon", R"(C:\)"}}, {{"icon", R"(C:\)"}}},
      {{{"location", R"(E:\Kept)"}, {"icon", R"(C:\Orvik\app.exe)"}},
       {{"location", R"(E:\Kept)"}, {"icon", R"(C:\Orvik\app.exe)"}}},
      {{{"location", ""}, {"icon", 7}}, {{"location", ""}, {"icon", 7}}},
      {{{"location", ""}}, {{"location", ""}}},
      {Json::array({1}), Json::array({1})},
      {"text", "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_install_location(c.entry), c.filled) << c.entry;
}

// A single object is wrapped into a list, and byte order marks and white space around the JSON are
// ignored. Error text, cut-off JSON and bare numbers or strings give an empty list instead of a
// failure. List elements are not filtered, so `[3, "x"]` survives, and the invalid byte FF becomes
// the replacement character, EF BF BD in UTF-8.
TEST(RegistryScan, ReadsPowerShellsOutputForms) {
  const std::string entry =
      R"({"key":"Orvik","name":"Orvik","version":"1","location":"","icon":"C:\\O\\a.exe"})";
  // The expected location differs from the empty one in the input: reading the output also fills
  // it from the icon's folder.
  const Json filled = {
      {"key", "Orvik"}, {"name", "Orvik"}, {"version", "1"}, {"location", "C:\\O"}, {"icon", "C:\\O\\a.exe"}};
  const struct {
    std::string output;
    Json list;
  } cases[] = {
      {"[" + entry + "," + entry + "]", {filled, filled}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF  [" + entry + "]\r\n", {filled}},
      {entry, {filled}},
      {"\n\t" + entry + "\n", {filled}},
      {"[]", Json::array()},
      {"", Json::array()},
      {"Get-ItemProperty : access denied", Json::array()},
      {"[" + entry, Json::array()},
      {"42", Json::array()},
      {"\"text\"", Json::array()},
      {"[3, \"x\"]", {3, "x"}},
      {"[{\"name\":\"Orvik \xFF\"}]", {{{"name", "Orvik \xEF\xBF\xBD"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_registry_scan_output(c.output), c.list) << c.output;
}

TEST(RegistryScan, ScriptScansTheThreeUninstallRootsInOrderForTheProductWord) {
  const std::string script(registry_scan_script);
  const std::size_t machine = script.find(R"('HKLM:\Software\Microsoft\Windows\CurrentVersion\Uninstall\*')");
  const std::size_t wow =
      script.find(R"('HKLM:\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\*')");
  const std::size_t user = script.find(R"('HKCU:\Software\Microsoft\Windows\CurrentVersion\Uninstall\*')");
  // Checking the last position is enough: npos is the largest value, so once `user` is a real
  // position, the two comparisons below can hold only if the other roots were found too.
  ASSERT_NE(user, std::string::npos);
  EXPECT_LT(machine, wow);
  EXPECT_LT(wow, user);
  EXPECT_NE(script.find("-match 'اورویک|orvik'"), std::string::npos);
  // The encoding has to be set before anything is written, or names outside ASCII could arrive
  // garbled.
  EXPECT_TRUE(script.starts_with("[Console]::OutputEncoding=[Text.Encoding]::UTF8;"));
  // Passing @($r) through -InputObject keeps a single result a JSON array; a pipeline would unroll
  // it into a bare object.
  EXPECT_TRUE(script.ends_with("ConvertTo-Json -InputObject @($r) -Compress"));
}

TEST(RegistryScan, RunsPowerShellWithTheScriptAsOneArgument) {
  FakeBin bin;
  auto powershell = bin.record("powershell");
  powershell.print(
      "\xEF\xBB\xBF{\"key\":\"OrvikFiles\",\"location\":\"\",\"icon\":\"\\\"C:\\\\Orvik\\\\f.exe\\\",0\"}");
  EXPECT_EQ(
      scan_registry_with_powershell(),
      Json::array({{{"key", "OrvikFiles"}, {"location", "C:\\Orvik"}, {"icon", "\"C:\\Orvik\\f.exe\",0"}}}));
  ASSERT_EQ(powershell.calls().size(), 1u);
  EXPECT_EQ(powershell.calls()[0], (Call{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                         "-Command", std::string(registry_scan_script)}));
  // Both steps are needed: deleting the fake alone would let a real powershell further along PATH
  // be started. A program that can't be found must give an empty list.
  bin.only();
  fs::remove(powershell.path());
  EXPECT_EQ(scan_registry_with_powershell(), Json::array());
}

// The group header is written here, so callers pass only the lines below it, and even a
// deliberately broken body follows a valid header.
void write_entry(const fs::path& file, const std::string& body) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[Desktop Entry]\n" << body;
}

class DesktopEntries : public ::testing::Test {
 protected:
  // The test framework builds a new fixture object for each test, so no two tests share this
  // folder.
  fs::path root = fresh_test_folder("entries-");
};

TEST_F(DesktopEntries, ListsTheSuitesApplicationsFirstIdWinning) {
  const auto home = root / "home" / "applications";
  const auto first = root / "first" / "applications";
  const auto second = root / "second" / "applications";
  write_entry(
      home / "orvik-files.desktop",
      "Type=Application\nName=Orvik Files\nExec=\"/opt/orvik files/bin/files\" %U\nIcon=orvik-files\n");
  // A hidden entry still claims its id. It suppresses the usable orvik-gone.desktop in `first`, so
  // neither is listed.
  write_entry(home / "orvik-gone.desktop", "Type=Application\nName=Orvik Gone\nHidden=true\n");
  write_entry(first / "orvik-gone.desktop", "Type=Application\nName=Orvik Gone\nExec=/opt/gone/run\n");
  write_entry(first / "orvik-files.desktop",
              "Type=Application\nName=Shadowed Orvik\nExec=/elsewhere/files\n");
  // The subfolder becomes part of the id, so orvik/term.desktop is listed as orvik-term.desktop.
  // Path takes precedence over the folder of Exec, and the plain Name over Name[en]. Version in a
  // desktop entry is that of the entry format, so the listed version stays empty.
  write_entry(
      first / "orvik" / "term.desktop",
      "Type=Application\nName=ترمینال اورویک\nName[en]=Terminal\nPath=/opt/orvik/term\nExec=/usr/bin/term\n"
      "Icon=/opt/orvik/term/icon.png\nVersion=1.5\n");
  // Only the id holds the product word here, which is enough. An Exec without a folder gives no
  // location.
  write_entry(first / "ORVIK-Tools.desktop", "Type=Application\nName=Tools\nExec=tools --start\n");
  // This entry and the next two are left out: a link is no application, the editor has the word in
  // neither id nor name, and a .txt file is no entry.
  write_entry(first / "orvik-site.desktop", "Type=Link\nName=Orvik site\nURL=https://127.0.0.1/\n");
  write_entry(first / "editor.desktop", "Type=Application\nName=Editor\nExec=/usr/bin/editor\n");
  write_entry(first / "orvik-notes.txt", "Type=Application\nName=Orvik Notes\n");
  // Unlike Hidden, NoDisplay leaves an entry in the list.
  write_entry(second / "monitor.desktop", "Type=Application\nName=OrViK Monitor\nNoDisplay=true\n");
  write_entry(second / "broken-orvik.desktop", "this is not a key file\n");
  write_entry(root / "relative" / "applications" / "orvik-near.desktop",
              "Type=Application\nName=Orvik Near\n");

  ScopedEnv data_home("XDG_DATA_HOME", (root / "home").string());
  ScopedEnv data_dirs("XDG_DATA_DIRS",
                      (root / "first").string() + ":relative::" + (root / "second").string() + "/");
  const auto cwd = fs::current_path();
  // From this folder the `relative` item of XDG_DATA_DIRS would lead to orvik-near.desktop, so its
  // absence from the list shows that relative items are skipped. The old folder is restored before
  // the first check.
  fs::current_path(root);
  const Json list = list_installed_apps_task();
  fs::current_path(cwd);

  const auto app = [](const char* key, const char* name, const char* location, const char* icon) {
    return Json{{"key", key}, {"name", name}, {"version", ""}, {"location", location}, {"icon", icon}};
  };
  EXPECT_EQ(list,
            Json::array({
                app("orvik-files.desktop", "Orvik Files", "/opt/orvik files/bin", "orvik-files"),
                app("ORVIK-Tools.desktop", "Tools", "", ""),
                app("orvik-term.desktop", "ترمینال اورویک", "/opt/orvik/term", "/opt/orvik/term/icon.png"),
                app("monitor.desktop", "OrViK Monitor", "", ""),
            }))
      << list.dump(1);
}

// Unset and empty variables both give the defaults. A relative data home such as `data` also falls
// back, and `/a:b:/c` keeps only the folders of /a and /c.
TEST_F(DesktopEntries, FoldersDefaultAsTheBaseDirectoriesSay) {
  const struct {
    std::optional<std::string> data_home, data_dirs;
    std::vector<fs::path> folders;
  } cases[] = {
      {std::nullopt,
       std::nullopt,
       {root / ".local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}},
      {"",
       "",
       {root / ".local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}},
      {"data", "/a:b:/c", {root / ".local/share/applications", "/a/applications", "/c/applications"}},
      {"/d", "/e", {"/d/applications", "/e/applications"}},
  };
  ScopedEnv home("HOME", root.string());
  for (const auto& c : cases) {
    ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    ScopedEnv data_dirs("XDG_DATA_DIRS", c.data_dirs);
    EXPECT_EQ(desktop_entry_folders(), c.folders) << c.data_home.value_or("unset");
  }
}

TEST_F(DesktopEntries, TheCommandAnswersTheListFromTheBlockingPool) {
  write_entry(root / "applications" / "orvik-a.desktop", "Type=Application\nName=A\n");
  ScopedEnv data_home("XDG_DATA_HOME", root.string());
  // This folder is never created, so the machine's own entries can't slip into the answer.
  ScopedEnv data_dirs("XDG_DATA_DIRS", (root / "none").string());
  auto table = std::make_shared<framework::CommandTable>();
  register_catalogue_install_commands(*table, InstallerKeys{});
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  auto answer = app->invoke("orvik_sendal_installed");
  ASSERT_TRUE(answer) << answer.error();
  // Comparing text instead of JSON values also fixes the order of the keys, which is alphabetical.
  EXPECT_EQ(to_json_text(*answer),
            R"([{"icon":"","key":"orvik-a.desktop","location":"","name":"A","version":""}])");
}

}  // namespace
}  // namespace orvik::sendal
