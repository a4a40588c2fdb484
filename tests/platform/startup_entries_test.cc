#include "platform/startup_entries.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/autostart_folders.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"

namespace orvik::platform {
namespace {

namespace fs = std::filesystem;
using orvik::testing::AutostartFolders;
using orvik::testing::ScopedEnv;

std::string own_login_name() {
  const passwd* entry = ::getpwuid(::geteuid());
  return entry ? entry->pw_name : std::to_string(::geteuid());
}

Json entry(const std::string& name, const std::string& command, const fs::path& location,
           const std::string& user) {
  return {{"Name", name}, {"Command", command}, {"Location", location.string()}, {"User", user}};
}

TEST(StartupEntries, UserFolderFirstThenSystemFoldersEachInNameOrder) {
  AutostartFolders folders(2);
  folders.add(folders.system(1), "b.desktop", "Type=Application\nName=B late\nExec=b2\n");
  folders.add(folders.system(0), "c.desktop", "Type=Application\nName=C\nExec=c --flag\n");
  folders.add(folders.system(0), "b.desktop", "Type=Application\nName=B\nExec=b\n");
  folders.add(folders.user(), "z.desktop", "Type=Application\nExec=z\n");
  folders.add(folders.user(), "notes.txt", "Type=Application\nExec=n\n");
  const std::string user = own_login_name();
  EXPECT_EQ(list_startup_entries(),
            (Json{entry("z", "z", folders.user(), user), entry("B", "b", folders.system(0), "All Users"),
                  entry("C", "c --flag", folders.system(0), "All Users")}));
}

TEST(StartupEntries, HiddenMasksTheNameBelowAndOtherTypesAreLeftOut) {
  AutostartFolders folders(1);
  folders.add(folders.user(), "agent.desktop", "Type=Application\nHidden=true\n");
  folders.add(folders.system(), "agent.desktop", "Type=Application\nName=Agent\nExec=agent\n");
  folders.add(folders.system(), "link.desktop", "Type=Link\nURL=https://127.0.0.1/\n");
  folders.add(folders.system(), "untyped.desktop", "Exec=x\n");
  EXPECT_EQ(list_startup_entries(), Json::array());
}

TEST(StartupEntries, LinksAreFollowedAndAFifoIsPassedOverAtOnce) {
  AutostartFolders folders(1);
  const fs::path target =
      folders.add(folders.system(), "real.txt", "Type=Application\nName=Linked\nExec=l\n");
  fs::create_symlink(target, folders.user() / "linked.desktop");
  ASSERT_EQ(::mkfifo((folders.user() / "x.desktop").c_str(), 0644), 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(list_startup_entries(), (Json{entry("Linked", "l", folders.user(), own_login_name())}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(StartupEntries, RelativeOrEmptyFoldersAreIgnored) {
  AutostartFolders folders(1);
  folders.add(folders.system(), "s.desktop", "Type=Application\nExec=s\n");
  fs::create_directories("relative/autostart");
  orvik::testing::write_file("relative/autostart/r.desktop", "[Desktop Entry]\nType=Application\nExec=r\n");
  ScopedEnv env;
  env.set("XDG_CONFIG_HOME", "relative").set("HOME", std::nullopt);
  env.set("XDG_CONFIG_DIRS", "relative::" + folders.config_dirs());
  EXPECT_EQ(list_startup_entries(), (Json{entry("s", "s", folders.system(), "All Users")}));
  fs::remove_all("relative");
}

TEST(StartupEntries, HomeStandsInForAnUnsetConfigHome) {
  AutostartFolders folders(1);
  const fs::path home = folders.user().parent_path().parent_path() / "home";
  fs::create_directories(home / ".config" / "autostart");
  orvik::testing::write_file(home / ".config" / "autostart" / "h.desktop",
                             "[Desktop Entry]\nType=Application\nExec=h\n");
  ScopedEnv env;
  env.set("XDG_CONFIG_HOME", std::nullopt).set("HOME", home.string()).set("USERPROFILE", "/elsewhere");
  EXPECT_EQ(list_startup_entries(),
            (Json{entry("h", "h", home / ".config" / "autostart", own_login_name())}));
}

TEST(StartupEntries, TextsThatAreNotUtf8AreKeptWithReplacements) {
  AutostartFolders folders(1);
  folders.add(folders.system(), "bad.desktop", "Type=Application\nName=Bad \xff name\nExec=run\\s\xfe\n");
  EXPECT_EQ(list_startup_entries(),
            (Json{entry("Bad \uFFFD name", "run \uFFFD", folders.system(), "All Users")}));
}

TEST(StartupEntries, WindowsScriptKeptByteForByte) {
  EXPECT_EQ(
      STARTUP_SCRIPT,
      "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-CimInstance Win32_StartupCommand | Select-Object "
      "Name,Command,Location,User | ConvertTo-Json -Compress");
  EXPECT_EQ(STARTUP_SCRIPT.size(), 155u);
}

}  // namespace
}  // namespace orvik::platform
