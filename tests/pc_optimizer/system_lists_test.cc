/*
 * Checks that the optimizer's service and startup commands give the same lists as the platform
 * functions, wrapped under one key, and that commands of one app run one after another. A fake
 * systemctl and test autostart folders supply the data, so the results do not depend on the
 * machine's own services.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "junk_folders.h"
#include "optimizer_app.h"
#include "platform/services.h"
#include "platform/startup_entries.h"
#include "support/autostart_folders.h"
#include "support/fake_systemctl.h"

namespace orvik::pc_optimizer::testing {
namespace {

using orvik::testing::add_fake_systemctl;
using orvik::testing::AutostartFolders;
using orvik::testing::FakeBin;

TEST(PcOptimizerLists, ServicesAreTheSystemMonitorsList) {
  FakeBin bin;
  auto systemctl = add_fake_systemctl(bin);
  const Json services = OptimizerApp().answer("opt_services");
  // Shows that the command really ran the fake systemctl; this has to come before list_services
  // below, which might add calls of its own.
  EXPECT_FALSE(systemctl.calls().empty());
  EXPECT_EQ(services, (Json{{"services", platform::list_services()}}));
  // Two empty lists would also be equal, so this makes the comparison above mean something.
  EXPECT_FALSE(services.at("services").empty());
}

TEST(PcOptimizerLists, WithoutSystemctlThereAreNoServices) {
  FakeBin bin(FakeBin::PathUse::only);
  EXPECT_EQ(to_json_text(OptimizerApp().answer("opt_services")), R"({"services":[]})");
}

TEST(PcOptimizerLists, StartupEntriesAreTheSystemMonitorsList) {
  AutostartFolders folders;
  folders.add(folders.user(), "notes.desktop", "Type=Application\nName=Notes\nExec=notes --hidden\n");
  const Json startup = OptimizerApp().answer("opt_startup");
  EXPECT_EQ(startup, (Json{{"startup", platform::list_startup_entries()}}));
  EXPECT_EQ(startup.at("startup").size(), 1u);
}

// The lock is held across the whole systemctl run, so another optimizer command waits for it.
TEST(PcOptimizerFrame, ACommandWaitsUntilTheOneBeforeItHasAnswered) {
  JunkFolders f;
  f.file(f.logs / "a.log");
  FakeBin bin;
  auto systemctl = add_fake_systemctl(bin);
  // Set before the services thread starts, so that its systemctl run is sure to be held.
  systemctl.hold();
  const OptimizerApp app;
  std::thread services([&] { EXPECT_TRUE(app.invoke("opt_services")); });
  // Waits for the run to begin, so the services command already has the lock when the scan thread
  // starts.
  ASSERT_TRUE(systemctl.called());
  std::atomic<bool> scanned = false;
  std::thread scan([&] {
    EXPECT_EQ(f.scan_lines(app.answer("opt_scan_junk")), std::vector<std::string>{"log ~/logs/a.log 1"});
    scanned = true;
  });
  // Time in which a scan that did not wait would normally finish and set scanned.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(scanned);
  // Must come before the joins, because both threads are waiting for this run to end.
  systemctl.release();
  services.join();
  scan.join();
  EXPECT_TRUE(scanned);
}

}  // namespace
}  // namespace orvik::pc_optimizer::testing
