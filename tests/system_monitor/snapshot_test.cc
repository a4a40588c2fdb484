/*
 * Builds the monitor's state on a made-up /proc and /sys tree with a hand-moved clock, then
 * compares the JSON snapshots with figures worked out by hand. A state remembers its interfaces
 * and their last counters, so the tree has to be complete before the state is built, and each
 * snapshot becomes the base of the next one's rates. The last tests leave the made-up tree: one
 * checks how numbers are written, the other compares a snapshot with what the running system
 * reports.
 */
#include "system_monitor/snapshot.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "monitor_app.h"
#include "support/system_tree.h"
#include "system_monitor/json_numbers.h"

namespace orvik::system_monitor {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using orvik::testing::SystemTree;

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Processor times that are all zero and never change give a usage of 0.0, so the expected
    // figures don't depend on load.
    tree.write("/proc/stat", "cpu  0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0\ncpu2 0 0 0 0\nbtime 1\n");
    // The fraction in 2000.9 shows that a frequency is cut, not rounded: the first core has to
    // read 2000.
    tree.write("/proc/cpuinfo",
               "processor : 0\ncpu MHz : 2000.9\nprocessor : 1\ncpu MHz : 3000\n"
               "processor : 2\ncpu MHz : 3001\n");
    // These 1000 bytes are what the first snapshot's rate is counted from.
    set_received(1000);
    tree.write("/sys/devices/pci/net/eth0/carrier", "1\n");
    tree.write("/sys/devices/pci/net/eth0/address", "52:54:00:12:34:56\n");
    tree.write("/sys/devices/pci/net/eth0/statistics/tx_bytes", "0\n");
    tree.link("/sys/class/net/eth0", "../../devices/pci/net/eth0");
    // Comes last in the set-up because the interfaces are read here; one linked later is not
    // reported.
    state = std::make_shared<framework::Managed<SystemMonitorState>>(
        build_system_monitor_state({tree.root()}, clock.clock()));
  }
  void set_received(std::uint64_t bytes) {
    tree.write("/sys/devices/pci/net/eth0/statistics/rx_bytes", std::to_string(bytes) + "\n");
  }
  // A failed snapshot fails the test but still returns an empty Json.
  Json snapshot() {
    auto answer = sysmon_snapshot_json({monitor_panel}, *state);
    EXPECT_TRUE(answer) << answer.error();
    return answer.value_or(Json());
  }

  SystemTree tree;
  ManualClock clock;
  std::shared_ptr<framework::Managed<SystemMonitorState>> state;
};

TEST_F(Snapshot, RatesArePerSecondSinceThePreviousSnapshotRoundedDown) {
  // The steps build on each other, so their order matters. From the 1000 bytes of the set-up, 6000
  // is 5000 more in 2 s, or 2500 per second. The next 5001 bytes give 2500.5, cut to 2500. One
  // byte after 100 us is counted over 1 ms and gives 1000. The fall from 11002 to 10 gives 0
  // instead of a wrapped unsigned difference.
  const struct {
    std::chrono::nanoseconds after;
    std::uint64_t received;
    std::uint64_t rate;
  } steps[] = {
      {2s, 6000, 2500},      // 5000 bytes in 2 s
      {2s, 11001, 2500},     // 5001 bytes
      {100us, 11002, 1000},  // under a millisecond counts as one
      {1s, 10, 0},           // the counter went down
  };
  for (const auto& step : steps) {
    *clock.now += step.after;
    set_received(step.received);
    const Json answer = snapshot();
    ASSERT_EQ(answer["networks"].size(), 1u);
    EXPECT_EQ(answer["networks"][0]["rx_per_s"], step.rate) << step.received;
    EXPECT_EQ(answer["networks"][0]["rx_total"], step.received);
    EXPECT_EQ(answer["networks"][0]["name"], "eth0");
  }
}

TEST_F(Snapshot, InterfacesAreFixedAtCreationAndOneThatGoesKeepsItsTotals) {
  // eth1 is complete and linked like eth0, so only its arrival after the state was built keeps it
  // out of the list.
  tree.write("/sys/devices/pci/net/eth1/carrier", "1\n");
  tree.write("/sys/devices/pci/net/eth1/address", "52:54:00:12:34:57\n");
  tree.link("/sys/class/net/eth1", "../../devices/pci/net/eth1");
  // With its counters gone, eth0 has to keep the last total of 1000; no growth then means a rate
  // of 0.
  std::filesystem::remove_all(tree.at("/sys/devices/pci/net/eth0/statistics"));
  *clock.now += 1s;
  const Json answer = snapshot();
  ASSERT_EQ(answer["networks"].size(), 1u);
  EXPECT_EQ(answer["networks"][0]["rx_total"], 1000u);
  EXPECT_EQ(answer["networks"][0]["rx_per_s"], 0u);
}

TEST_F(Snapshot, ProcessorFrequencyIsTheAverageWhenTheMachineHasNone) {
  const Json cpu = snapshot()["cpu"];
  EXPECT_EQ(cpu["mhz"], 2667u);  // (2000 + 3000 + 3001) / 3
  EXPECT_EQ(cpu["logical"], 3u);
  EXPECT_EQ(cpu["cores"][0], (Json{{"mhz", 2000u}, {"usage", 0.0}}));
  EXPECT_EQ(cpu["brand"], "");
  // The cpuinfo text holds only processor numbers and frequencies, so the brand stays empty and
  // the physical core count is null, not 0.
  EXPECT_EQ(cpu["physical"], nullptr);
}

TEST_F(Snapshot, NothingReadableGivesZerosAndEmptyLists) {
  SystemTree empty;
  // A second state on an empty tree, apart from the fixture's own: missing files must lead to an
  // answer, not to an error.
  framework::Managed<SystemMonitorState> bare(build_system_monitor_state({empty.root()}, clock.clock()));
  auto answer = sysmon_snapshot_json({monitor_panel}, bare);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["cpu"], (Json{{"brand", ""},
                                    {"cores", Json::array()},
                                    {"logical", 0},
                                    {"mhz", 0},
                                    {"physical", nullptr},
                                    {"usage", 0.0}}));
  EXPECT_EQ((*answer)["disks"], Json::array());
  EXPECT_EQ((*answer)["networks"], Json::array());
  EXPECT_EQ((*answer)["temps"], Json::array());
  EXPECT_EQ((*answer)["load"], (Json{0.0, 0.0, 0.0}));
  EXPECT_EQ((*answer)["processes"], 0u);
  EXPECT_EQ((*answer)["memory"],
            (Json{{"available", 0}, {"swap_total", 0}, {"swap_used", 0}, {"total", 0}, {"used", 0}}));
  EXPECT_EQ((*answer)["os"]["name"], "Linux");
}

TEST(SnapshotNumbers, SinglePrecisionWrittenAsItsDoubleAndNonFiniteAsNull) {
  // 0.1f has no exact binary form; widened to double it shows the digits of the nearest float
  // instead of "0.1".
  EXPECT_EQ(to_json_text(float_number(0.1f)), "0.10000000149011612");
  // JSON has no way to write NaN or infinity, hence null.
  EXPECT_EQ(to_json_text(float_number(std::numeric_limits<float>::quiet_NaN())), "null");
  EXPECT_EQ(to_json_text(float_number(std::numeric_limits<float>::infinity())), "null");
  EXPECT_EQ(to_json_text(double_number(-std::numeric_limits<double>::infinity())), "null");
}

TEST(SnapshotReal, KeysAndFiguresOfTheRunningSystem) {
  const auto app = monitor_app(monitor_panel);
  app->states().manage(build_system_monitor_state());
  const auto answer = app->invoke("sysmon_snapshot");
  ASSERT_TRUE(answer) << answer.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : answer->items()) keys.push_back(key);
  // The keys are expected in alphabetical order as well as complete.
  EXPECT_EQ(keys, (std::vector<std::string>{"cpu", "disks", "load", "memory", "networks", "os", "processes",
                                            "temps"}));
  EXPECT_EQ((*answer)["cpu"]["logical"], static_cast<std::uint64_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  struct sysinfo info {};
  ASSERT_EQ(::sysinfo(&info), 0);
  // sysinfo counts memory in blocks of mem_unit bytes, so the product is the size in bytes.
  EXPECT_EQ((*answer)["memory"]["total"], static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
  EXPECT_GT((*answer)["processes"].get<std::uint64_t>(), 0u);
  EXPECT_TRUE((*answer)["os"]["kernel"].is_string());
  EXPECT_TRUE((*answer)["temps"].is_array());
  EXPECT_TRUE((*answer)["disks"].is_array());
}

}  // namespace
}  // namespace orvik::system_monitor
