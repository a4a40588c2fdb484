#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

#include "platform/system_info/files.h"
#include "platform/system_info/interfaces.h"
#include "platform/system_info/memory.h"
#include "platform/system_info/os_facts.h"
#include "platform/system_info/processes.h"
#include "platform/system_info/processors.h"
#include "platform/system_info/sensors.h"
#include "platform/system_info/volumes.h"
#include "support/system_tree.h"

namespace orvik::platform::system_info {
namespace {

using orvik::testing::SystemTree;
using namespace std::chrono_literals;

// A clock that stands still until a test moves it.
struct ManualClock {
  std::shared_ptr<std::chrono::nanoseconds> now = std::make_shared<std::chrono::nanoseconds>(1000s);
  Clock clock() const {
    return {.monotonic = [now = now] { return *now; },
            .boottime = [now = now] { return *now; },
            .unix_seconds = [] { return std::int64_t{1'700'000'000}; }};
  }
};

TEST(Processors, UsageIsTheNonIdleShareOfTheTicksBetweenReadingsWithoutGuestTime) {
  SystemTree tree;
  // user nice system idle iowait irq softirq steal guest guest_nice
  tree.write("/proc/stat",
             "cpu  100 0 100 700 100 0 0 0 500 500\ncpu0 50 0 50 350 50 0 0 0 9 9\n"
             "cpu1 50 0 50 350 50 0 0 0 0 0\nintr 1 2\nbtime 1700000000\n");
  tree.write("/proc/cpuinfo",
             "processor\t: 0\nmodel name\t: Test CPU @ 3.00GHz\ncpu MHz\t\t: 1200.500\n\n"
             "processor\t: 1\nmodel name\t: Other\ncpu MHz\t\t: 3001.999\n");
  tree.write("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2000999\n");
  for (int cpu : {0, 1}) {
    tree.write("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/physical_package_id", "0\n");
    tree.write("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/core_id", "0\n");
  }
  ProcessorReader reader(tree.root());
  Processors processors;
  reader.refresh(processors);
  EXPECT_FLOAT_EQ(processors.usage, 20.0f);  // 200 busy of 1000 since boot, guest not counted again
  ASSERT_EQ(processors.list.size(), 2u);
  EXPECT_EQ(processors.list[0].mhz, 2000u);
  EXPECT_EQ(processors.list[1].mhz, 3001u);
  EXPECT_EQ(processors.list[1].brand, "Test CPU @ 3.00GHz");
  EXPECT_EQ(processors.mhz, 0u);
  EXPECT_EQ(processors.physical, 1u);  // two threads of one core

  tree.write("/proc/stat",
             "cpu  130 0 100 770 100 0 0 0 900 500\ncpu0 80 0 50 350 50 0 0 0 9 9\n"
             "cpu1 50 0 50 350 50 0 0 0 0 0\n");
  reader.refresh(processors);
  EXPECT_FLOAT_EQ(processors.usage, 30.0f);
  EXPECT_FLOAT_EQ(processors.list[0].usage, 100.0f);
  EXPECT_FLOAT_EQ(processors.list[1].usage, 0.0f);  // no tick went by
}

TEST(Processors, NothingReadableGivesAnEmptyListAndNoPhysicalCount) {
  SystemTree tree;
  ProcessorReader reader(tree.root());
  Processors processors;
  reader.refresh(processors);
  EXPECT_TRUE(processors.list.empty());
  EXPECT_EQ(processors.physical, std::nullopt);
  EXPECT_EQ(processors.usage, 0.0f);
}

TEST(Memory, MeminfoInBytesAndTheLoad) {
  SystemTree tree;
  tree.write("/proc/meminfo",
             "MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    600 kB\n"
             "SwapTotal:       300 kB\nSwapFree:        100 kB\n");
  tree.write("/proc/loadavg", "0.50 1.25 2.00 1/234 5678\n");
  const Memory memory = read_memory(tree.root());
  EXPECT_EQ(memory.total, 1024000u);
  EXPECT_EQ(memory.available, 614400u);
  EXPECT_EQ(memory.swap_total, 307200u);
  EXPECT_EQ(memory.swap_used, 204800u);
  EXPECT_EQ(read_load(tree.root()), (std::array<double, 3>{0.5, 1.25, 2.0}));
  EXPECT_EQ(read_load(SystemTree().root()), (std::array<double, 3>{0, 0, 0}));
}

TEST(Interfaces, ConnectedWithAHardwareAddressOnly) {
  SystemTree tree;
  const auto add = [&](const std::string& name, const char* carrier, const char* address,
                       const std::string& device) {
    tree.write("/sys/devices/" + device + "/" + name + "/carrier", carrier);
    tree.write("/sys/devices/" + device + "/" + name + "/address", address);
    tree.write("/sys/devices/" + device + "/" + name + "/statistics/rx_bytes", "1000\n");
    tree.write("/sys/devices/" + device + "/" + name + "/statistics/tx_bytes", "2000\n");
    tree.link("/sys/class/net/" + name, "../../devices/" + device + "/" + name);
  };
  add("eth0", "1\n", "52:54:00:12:34:56\n", "pci0000:00/net");
  add("lo", "1\n", "00:00:00:00:00:00\n", "virtual/net");
  add("eth1", "0\n", "52:54:00:12:34:57\n", "pci0000:00/net");
  add("docker0", "1\n", "02:42:ac:11:00:02\n", "virtual/net");
  add("vEthernet (WSL)", "1\n", "52:54:00:12:34:58\n", "pci0000:00/net");
  add("wg", "1\n", "\n", "virtual/net");
  const auto found = list_interfaces(tree.root());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "docker0");
  EXPECT_TRUE(found[0].is_virtual);
  EXPECT_EQ(found[1].name, "eth0");
  EXPECT_FALSE(found[1].is_virtual);
  EXPECT_EQ(found[2].name, "vEthernet (WSL)");
  EXPECT_TRUE(found[2].is_virtual);
  const auto counts = read_byte_counts(tree.root(), "eth0");
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->rx, 1000u);
  EXPECT_EQ(counts->tx, 2000u);
  EXPECT_FALSE(read_byte_counts(tree.root(), "gone"));
}

TEST(Interfaces, VirtualNames) {
  for (const auto& [name, is_virtual] :
       std::vector<std::pair<const char*, bool>>{{"vEthernet (WSL)", true},
                                                 {"Loopback Pseudo-Interface 1", true},
                                                 {"VETHERNET", false},
                                                 {"eth0", false}})
    EXPECT_EQ(has_virtual_name(name), is_virtual) << name;
}

class Volumes : public ::testing::Test {
 protected:
  dev_t device_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_dev;
  }
  std::string numbers(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
  }

  SystemTree tree;
};

TEST_F(Volumes, OnePerDeviceWithLabelKindAndSpace) {
  std::filesystem::create_directories(tree.at("/mnt/my disk"));
  std::filesystem::create_directories(tree.at("/home"));
  const std::string here = numbers(device_of(tree.root()));
  tree.write("/proc/self/mountinfo", "21 1 " + here +
                                         " /@home /home rw - btrfs /dev/sda2 rw\n"
                                         "22 1 " +
                                         here +
                                         " / /mnt/my\\040disk rw - btrfs /dev/sda2 rw\n"
                                         "23 1 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n"
                                         "24 1 0:5 / /proc rw - proc proc rw\n"
                                         "25 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
  tree.write("/dev/sda2", "");
  tree.write("/dev/sdb1", "");
  tree.link("/dev/disk/by-label/My\\x20Data", "../../sda2");
  tree.write("/sys/devices/pci/block/sda/queue/rotational", "1\n");
  tree.write("/sys/devices/pci/block/sda/removable", "0\n");
  tree.write("/sys/devices/pci/block/sda/sda2/partition", "2\n");
  tree.link("/sys/class/block/sda2", "../../devices/pci/block/sda/sda2");
  tree.write("/sys/devices/usb/block/sdb/queue/rotational", "0\n");
  tree.write("/sys/devices/usb/block/sdb/removable", "1\n");
  tree.write("/sys/devices/usb/block/sdb/sdb1/partition", "1\n");
  tree.link("/sys/class/block/sdb1", "../../devices/usb/block/sdb/sdb1");

  const auto volumes = list_volumes(tree.root());
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].mount, "/mnt/my disk");  // the device's root, not the subvolume
  EXPECT_EQ(volumes[0].name, "My Data");
  EXPECT_EQ(volumes[0].fs, "btrfs");
  EXPECT_EQ(volumes[0].kind, "HDD");
  EXPECT_FALSE(volumes[0].removable);
  EXPECT_GT(volumes[0].total, 0u);
  EXPECT_GT(volumes[0].free, 0u);
  EXPECT_EQ(volumes[1].mount, "/media/usb");
  EXPECT_EQ(volumes[1].kind, "SSD");
  EXPECT_TRUE(volumes[1].removable);
  EXPECT_EQ(volumes[1].total, 0u);  // its folder is not on its device: unmounted, unreadable
}

TEST_F(Volumes, AMountPointWhoseDeviceChangedKeepsItsFigures) {
  Volume volume;
  volume.mount = "/";
  volume.device = device_of(tree.root());
  ASSERT_TRUE(refresh_space(tree.root(), volume));
  volume.free = 12345;
  volume.device += 1;
  EXPECT_FALSE(refresh_space(tree.root(), volume));
  EXPECT_EQ(volume.free, 12345u);
}

TEST(VolumeLabels, HexEscapes) {
  EXPECT_EQ(decode_hex_escapes("My\\x20Data\\x2fx\\xZZ\\x4"), "My Data/x\\xZZ\\x4");
}

TEST(Sensors, MonitorsInOrderWithLabelsAndCriticalPoints) {
  SystemTree tree;
  tree.write("/sys/class/hwmon/hwmon1/name", "acpitz\n");
  tree.write("/sys/class/hwmon/hwmon1/temp1_input", "27800\n");
  tree.write("/sys/class/hwmon/hwmon0/name", "coretemp\n");
  tree.write("/sys/class/hwmon/hwmon0/temp10_input", "51000\n");
  tree.write("/sys/class/hwmon/hwmon0/temp2_input", "45000\n");
  tree.write("/sys/class/hwmon/hwmon0/temp2_label", "Package id 0\n");
  tree.write("/sys/class/hwmon/hwmon0/temp2_crit", "100000\n");
  tree.write("/sys/class/hwmon/hwmon0/temp3_input", "not a number\n");
  const auto sensors = read_sensors(tree.root());
  ASSERT_EQ(sensors.size(), 3u);
  EXPECT_EQ(sensors[0].label, "coretemp Package id 0");
  EXPECT_EQ(sensors[0].celsius, 45.0);
  EXPECT_EQ(sensors[0].critical, 100.0);
  EXPECT_EQ(sensors[1].label, "coretemp");
  EXPECT_EQ(sensors[1].critical, std::nullopt);
  EXPECT_EQ(sensors[2].label, "acpitz");
  EXPECT_DOUBLE_EQ(sensors[2].celsius, 27.8);
}

TEST(OsFacts, OsReleaseQuotingAndFallbacks) {
  SystemTree tree;
  tree.write("/usr/lib/os-release",
             "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME='Debian 12'\nVERSION_ID=\"12\"\n");
  ManualClock clock;
  OsFacts facts = read_os_facts(clock.clock(), tree.root());
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(facts.name, "Debian GNU/Linux");
  EXPECT_EQ(facts.long_name, "Debian 12");
  EXPECT_EQ(facts.kernel, names.release);
  EXPECT_EQ(facts.version, std::string("12 (") + names.release + ")");
  EXPECT_EQ(facts.uptime, 1000u);
  EXPECT_EQ(facts.boot, 1'700'000'000u - 1000u);

  tree.write("/etc/os-release", "ID=custom\n");  // /etc wins; nothing of it: the defaults
  facts = read_os_facts(clock.clock(), tree.root());
  EXPECT_EQ(facts.name, "Linux");
  EXPECT_EQ(facts.long_name, std::nullopt);
  EXPECT_EQ(facts.version, std::string("0 (") + names.release + ")");
}

TEST(OsFacts, ArchitectureWords) {
  const std::pair<const char*, std::optional<std::string>> machines[] = {
      {"i686", "x86"},    {"i386", "x86"},           {"x86_64", "x86_64"},   {"aarch64", "arm64"},
      {"armv7l", "arm"},  {"ppc64le", "powerpc"},    {"mips64", "mips"},     {"ia64", "ia64"},
      {"alpha", "alpha"}, {"riscv64", std::nullopt}, {"i786x", std::nullopt}};
  for (const auto& [machine, word] : machines) EXPECT_EQ(arch_word(machine), word) << machine;
  const std::pair<int, std::optional<std::string>> codes[] = {
      {0, "x86"},   {1, "mips"},   {2, "alpha"},      {3, "powerpc"},    {5, "arm"},
      {13, "arm"},  {6, "ia64"},   {7, "alpha64"},    {9, "x86_64"},     {10, "ia32"},
      {14, "ia32"}, {12, "arm64"}, {4, std::nullopt}, {99, std::nullopt}};
  for (const auto& [code, word] : codes) EXPECT_EQ(windows_arch_word(code), word) << code;
}

TEST(ProcessStat, CommIsBetweenTheFirstOpeningAndTheLastClosingParenthesis) {
  SystemTree tree;
  tree.add_process(
      {.pid = 7, .ppid = 3, .comm = "a) (b", .state = 'R', .utime = 5, .stime = 6, .start_ticks = 99});
  const auto stat = read_process_stat(tree.root(), 7);
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->comm, "a) (b");
  EXPECT_EQ(stat->state, 'R');
  EXPECT_EQ(stat->ppid, 3);
  EXPECT_EQ(stat->utime, 5u);
  EXPECT_EQ(stat->stime, 6u);
  EXPECT_EQ(stat->start_ticks, 99u);
  EXPECT_FALSE(parse_process_stat("7 (x) R 1"));
  EXPECT_FALSE(parse_process_stat("no parentheses"));
}

TEST(ProcessTableFixture, NamesStatesAndIdentityByStartTicks) {
  SystemTree tree;
  tree.write("/proc/stat", "cpu 0 0 0 0\nbtime 1700000000\n");
  const std::uint64_t tck = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
  tree.add_process({.pid = 2, .ppid = 0, .comm = "kthreadd", .flags = kernel_thread_flag});
  tree.add_process({.pid = 10, .comm = "", .state = 'Z'});
  tree.add_process({.pid = 11, .comm = "stopped", .state = 'T', .start_ticks = 5 * tck});
  tree.add_process({.pid = 12, .comm = "idle", .state = 'I', .vsize = 4096, .rss = 3});
  tree.add_process({.pid = 13, .comm = "traced", .state = 't', .start_ticks = 10 * tck});
  tree.write("/proc/13/cmdline", std::string("prog\0--flag\0", 12));
  tree.write("/proc/13/status", "Name:\ttraced\nUid:\t1000\t1001\t1000\t1000\n");
  tree.write("/proc/13/io", "rchar: 1\nread_bytes: 4096\nwrite_bytes: 8192\n");
  tree.write("/proc/self", "");  // not a number: not a process
  ManualClock clock;
  ProcessTable table(tree.root(), clock.clock());
  table.refresh(ProcessTable::Details::all, 1);
  const auto& p = table.processes();
  ASSERT_EQ(p.size(), 5u);
  EXPECT_TRUE(p.at(2).kernel_thread);
  EXPECT_EQ(p.at(2).ppid, std::nullopt);
  EXPECT_EQ(p.at(10).name, "<no name> Process 10");
  EXPECT_EQ(p.at(10).state, ProcessState::zombie);
  EXPECT_EQ(p.at(11).state, ProcessState::stopped);
  EXPECT_EQ(p.at(11).start, 1'700'000'005u);
  EXPECT_EQ(p.at(11).run, 995u);
  EXPECT_EQ(p.at(12).state, ProcessState::sleeping);
  EXPECT_EQ(p.at(12).mem, 3u * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(p.at(12).vmem, 4096u);
  EXPECT_EQ(p.at(13).state, ProcessState::other);
  EXPECT_EQ(p.at(13).cmd, (std::vector<std::string>{"prog", "--flag"}));
  EXPECT_EQ(p.at(13).uid, 1001u);
  EXPECT_EQ(p.at(13).read_bytes, 4096u);
  EXPECT_EQ(p.at(13).written_bytes, 8192u);

  // pid 13 reused by a later process: nothing of the old one is kept.
  tree.add_process({.pid = 13, .comm = "traced", .start_ticks = 20 * tck});
  tree.write("/proc/13/io", "read_bytes: 100\n");
  tree.remove_process(10);
  table.refresh(ProcessTable::Details::counters, 1);
  EXPECT_FALSE(p.contains(10));
  EXPECT_TRUE(p.at(13).cmd.empty());
  EXPECT_EQ(p.at(13).uid, std::nullopt);
  EXPECT_EQ(p.at(13).read_bytes_before, 0u);
}

TEST(ProcessTableFixture, CpuIsTicksOverTheClockCappedAtAllProcessors) {
  SystemTree tree;
  const std::uint64_t tck = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
  tree.add_process({.pid = 20, .utime = 0});
  ManualClock clock;
  ProcessTable table(tree.root(), clock.clock());
  table.refresh(ProcessTable::Details::all, 2);
  EXPECT_EQ(table.processes().at(20).cpu, 0.0f);  // the clock did not move

  tree.add_process({.pid = 20, .utime = tck / 2});   // half a second of processor in two seconds
  tree.add_process({.pid = 21, .utime = 10 * tck});  // new: counted from zero, capped at 200
  *clock.now += 2s;
  table.refresh(ProcessTable::Details::counters, 2);
  EXPECT_FLOAT_EQ(table.processes().at(20).cpu, 25.0f);
  EXPECT_FLOAT_EQ(table.processes().at(21).cpu, 200.0f);

  tree.add_process({.pid = 20, .utime = tck / 2});
  table.refresh(ProcessTable::Details::counters, 2);  // no time went by
  EXPECT_EQ(table.processes().at(20).cpu, 0.0f);
}

TEST(RealSystem, AgreesWithTheSystemCalls) {
  Processors processors;
  ProcessorReader().refresh(processors);
  EXPECT_EQ(processors.list.size(), static_cast<std::size_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  struct sysinfo info {};
  ASSERT_EQ(::sysinfo(&info), 0);
  EXPECT_EQ(read_memory().total, static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  const OsFacts facts = read_os_facts(Clock::system());
  EXPECT_EQ(facts.kernel, names.release);
  EXPECT_NEAR(static_cast<double>(facts.uptime), static_cast<double>(info.uptime), 2.0);
  ProcessTable table;
  table.refresh(ProcessTable::Details::all, processors.list.size());
  const auto self = table.processes().find(static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(self, table.processes().end());
  EXPECT_EQ(self->second.ppid, static_cast<std::uint32_t>(::getppid()));
  EXPECT_EQ(self->second.uid, ::geteuid());
  EXPECT_EQ(self->second.exe, std::filesystem::read_symlink("/proc/self/exe").string());
  for (const Volume& volume : list_volumes()) EXPECT_GE(volume.total, volume.free) << volume.mount;
  for (const Sensor& sensor : read_sensors()) EXPECT_FALSE(sensor.label.empty());
}

}  // namespace
}  // namespace orvik::platform::system_info
