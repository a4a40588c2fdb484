/*
 * The listing commands for services, startup entries and application windows are called through
 * the headless app, with faked programs, folders and environment in place of the real desktop.
 * Their answers are compared as JSON text, so the order of keys counts too. The PowerShell window
 * script is checked separately, as a text and by the ids read from sample output.
 */
#include <gtest/gtest.h>

#include "monitor_app.h"
#include "support/autostart_folders.h"
#include "support/fake_programs.h"
#include "support/fake_systemctl.h"
#include "system_monitor/windows_script.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;
using orvik::testing::FakeBin;

TEST(Listings, ServicesAndStartupEntriesAnswerTheSharedLists) {
  FakeBin bin;
  orvik::testing::add_fake_systemctl(
      bin, R"([{"unit":"a.service","load":"loaded","active":"active","description":"A"}])", "[]");
  orvik::testing::AutostartFolders folders(1);
  folders.add(folders.system(), "s.desktop", "Type=Application\nName=S\nExec=s\n");
  const auto app = monitor_app(monitor_panel);
  EXPECT_EQ(
      text_of(app->invoke("sysmon_services")),
      R"({"services":[{"DisplayName":"A","Name":"a.service","StartType":"Manual","Status":"Running"}]})");
  EXPECT_EQ(text_of(app->invoke("sysmon_startup")), R"({"startup":[{"Command":"s","Location":")" +
                                                        folders.system().string() +
                                                        R"(","Name":"S","User":"All Users"}]})");
  // With systemctl gone, the answer is an empty list and not an error.
  bin.only();
  bin.remove("systemctl");
  EXPECT_EQ(text_of(app->invoke("sysmon_services")), R"({"services":[]})");
}

// The variable is unset, not empty, while this test runs.
TEST(Listings, NoDisplayGivesNoWindows) {
  orvik::testing::ScopedEnv display("DISPLAY", std::nullopt);
  EXPECT_EQ(text_of(monitor_app(monitor_panel)->invoke("sysmon_app_windows")), R"({"pids":[]})");
}

TEST(WindowScript, KeptByteForByteWithItsReading) {
  EXPECT_EQ(WINDOW_SCRIPT,
            "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 } | Select-Object -ExpandProperty Id | "
            "ConvertTo-Json -Compress");
  EXPECT_EQ(WINDOW_SCRIPT.size(), 118u);
  // Only whole numbers from 0 to 4294967295 are kept, so 4294967296 is dropped while its neighbour
  // stays. Bad elements are skipped one by one without spoiling the list. PowerShell writes a
  // single id without brackets, so a bare 42 must count as a list of one.
  const std::pair<const char*, std::vector<std::uint32_t>> readings[] = {
      {"[1,2,3]", {1, 2, 3}},
      {"[4,-1,2.5,\"7\",null,[8],9]", {4, 9}},
      {"[4294967295,4294967296]", {4294967295u}},
      {"42", {42}},
      {"-42", {}},
      {"{\"Id\":1}", {}},
      {"[]", {}},
  };
  for (const auto& [text, pids] : readings)
    EXPECT_EQ(pids_from_window_script(Json::parse(text)), pids) << text;
}

}  // namespace
}  // namespace orvik::system_monitor
