#include "platform/services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_systemctl.h"

namespace orvik::platform {
namespace {

using orvik::testing::add_fake_systemctl;
using orvik::testing::Call;
using orvik::testing::FakeBin;

Json service(const char* name, const char* display, const char* status, const char* start) {
  return {{"Name", name}, {"DisplayName", display}, {"Status", status}, {"StartType", start}};
}

TEST(Services, SystemdListingsBecomeTheServiceList) {
  FakeBin bin;
  auto systemctl = add_fake_systemctl(bin);
  const Json expected = {
      service("apt-daily.service", "Daily apt download activities", "Stopped", "Manual"),
      service("backup.service", "backup.service", "Stopped", "Manual"),
      service("cron.service", "Regular background program processing daemon", "Running", "Automatic"),
      service("e2scrub_reap.service", "e2scrub_reap.service", "Stopped", "Manual"),
      service("getty@tty1.service", "Getty on tty1", "Running", "Automatic"),
      service("hidden.service", "hidden.service", "Stopped", "Disabled"),
      service("lvm2-monitor.service", "lvm2-monitor.service", "Stopped", "Automatic"),
      service("networking.service", "Raise network interfaces", "StartPending", "Automatic"),
      service("rsync.service", "rsync.service", "Stopped", "Manual"),
      service("rsyslog.service", "System Logging Service", "StopPending", "Automatic"),
      service("sleep.service", "sleep.service", "Stopped", "Disabled"),
      service("ssh.service", "OpenBSD Secure Shell server", "Running", "Automatic"),
  };
  EXPECT_EQ(list_services(), expected);
  EXPECT_EQ(systemctl.calls(),
            (std::vector<Call>{{"list-units", "--type=service", "--all", "--no-pager", "--output=json"},
                               {"list-unit-files", "--type=service", "--no-pager", "--output=json"}}));
}

TEST(Services, MaskedLoadWinsOverTheFileStateAndUnitFilesThatAreNotAnArrayAddNothing) {
  FakeBin bin;
  add_fake_systemctl(bin,
                     R"([{"unit":"b.service","load":"masked","active":"inactive","description":"B"},)"
                     R"({"unit":"a@x.service","load":"loaded","active":"active","description":"A"}])",
                     R"({"unit_file":"b.service","state":"enabled"})");
  EXPECT_EQ(list_services(), (Json{service("a@x.service", "A", "Running", "Manual"),
                                   service("b.service", "B", "Stopped", "Disabled")}));
}

TEST(Services, NothingOrGarbageFromListUnitsGivesEmptyList) {
  FakeBin bin;
  for (const char* units : {"", " \n", "Failed to connect to bus", "{\"unit\":\"a.service\"}"}) {
    auto systemctl = add_fake_systemctl(bin, units);
    EXPECT_EQ(list_services(), Json::array()) << units;
    EXPECT_EQ(systemctl.calls().back().front(), "list-units") << units;
  }
  EXPECT_EQ(bin.calls().size(), 4u);  // list-unit-files is never asked after such a listing
}

TEST(Services, MissingSystemctlGivesEmptyList) {
  FakeBin bin(FakeBin::PathUse::only);
  EXPECT_EQ(list_services(), Json::array());
}

TEST(Services, RealSystemctlWithoutSystemdGivesEmptyList) {
  if (std::filesystem::exists("/run/systemd/system")) GTEST_SKIP() << "systemd runs on this machine";
  EXPECT_EQ(list_services(), Json::array());
}

TEST(Services, WindowsScriptKeptByteForByte) {
  EXPECT_EQ(
      SERVICES_SCRIPT,
      "[Console]::OutputEncoding=[Text.Encoding]::UTF8; Get-Service | Select-Object "
      "Name,DisplayName,@{n='Status';e={$_.Status.ToString()}},@{n='StartType';e={$_.StartType.ToString()}}"
      " | ConvertTo-Json -Compress");
  EXPECT_EQ(SERVICES_SCRIPT.size(), 204u);
}

}  // namespace
}  // namespace orvik::platform
