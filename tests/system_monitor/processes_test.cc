/*
 * Real child processes are started and looked up in the answer of the process listing. Much
 * depends on the order of events: owner and command line are read when the state is made, while
 * processor load and traffic are measured from one listing to the next. The tests therefore wait
 * until a child has reached a known condition before they make the state or ask for a listing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "children.h"
#include "monitor_app.h"
#include "support/fake_programs.h"

namespace orvik::system_monitor {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using orvik::testing::eventually;

// The ProcessEntry of `pid` in a listing, or null.
Json entry_of(const Json& listing, std::uint32_t pid) {
  // A process that is not listed gives null, which the callers check or compare against.
  for (const Json& entry : listing["processes"])
    if (entry["pid"] == pid) return entry;
  return nullptr;
}

class Processes : public ::testing::Test {
 protected:
  Json list() {
    auto answer = app->invoke("sysmon_processes");
    EXPECT_TRUE(answer) << answer.error();
    return answer.value_or(Json());
  }
  std::string state_code(pid_t pid) {
    const std::string stat = orvik::testing::read_file("/proc/" + std::to_string(pid) + "/stat");
    // The name stands in parentheses and may itself hold spaces or a closing one, so the last one
    // is searched. In "12 (a) b) S 1" the letter S stands two bytes after it. A process that is
    // gone gives an empty text.
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos ? "" : stat.substr(close + 2, 1);
  }

  fs::path folder = orvik::testing::fresh_test_folder("sysmon-proc-");
  // /bin may be a link, while the kernel reports the resolved path of a running program.
  std::string sleep_path = fs::canonical("/bin/sleep").string();
  std::shared_ptr<framework::testing::HeadlessApp> app = monitor_app(monitor_panel);
};

// One child starts before the state is made and one after it. Both are listed, but only the first
// has an owner and a command line.
TEST_F(Processes, OwnerAndCommandLineOnlyForProcessesThatRanWhenTheStateWasMade) {
  fs::copy_file("/bin/sleep", folder / "a-rather-long-program-name");
  const fs::path long_named = fs::canonical(folder / "a-rather-long-program-name");
  Child before({long_named.string(), "60", "1"});
  // Until the new program is loaded, the child is still a copy of this test. A state made too
  // early would remember the wrong command line.
  ASSERT_TRUE(eventually([&] { return exe_of(before.pid()) == long_named.string(); }));
  app->states().manage(build_system_monitor_state());
  Child after({"/bin/sleep", "61"});
  ASSERT_TRUE(eventually([&] { return exe_of(after.pid()) == sleep_path; }));

  const Json listing = list();
  EXPECT_EQ(listing["self"], static_cast<std::uint32_t>(::getpid()));
  const Json old = entry_of(listing, before.id());
  ASSERT_FALSE(old.is_null());
  EXPECT_EQ(old["name"], "a-rather-long-program-name");  // comm holds its first 15 bytes only
  EXPECT_EQ(old["cmd"], long_named.string() + " 60 1");
  EXPECT_EQ(old["user"], ::getpwuid(::geteuid())->pw_name);
  EXPECT_EQ(old["exe"], long_named.string());
  EXPECT_EQ(old["ppid"], static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(old["status"], "sleeping");
  const Json young = entry_of(listing, after.id());
  ASSERT_FALSE(young.is_null());
  EXPECT_EQ(young["name"], "sleep");
  EXPECT_EQ(young["user"], nullptr);
  EXPECT_EQ(young["cmd"], "");
  // The start time is known for the later child too, though its owner is not.
  EXPECT_GE(young["start"].get<std::uint64_t>(), old["start"].get<std::uint64_t>());
  for (const char* key : {"cpu", "mem", "vmem", "read", "written", "run"})
    EXPECT_TRUE(young[key].is_number()) << key;
}

TEST_F(Processes, ZombieStoppedBusyAndAnExec) {
  // The child ends at once and stays a zombie until its parent waits for it.
  Child zombie([] {});
  Child stopped(sleep_forever);
  ::kill(stopped.pid(), SIGSTOP);
  // Volatile keeps the compiler from removing the loop, which has to use up processor time.
  Child busy([] {
    volatile std::uint64_t i = 0;
    while (true) i = i + 1;
  });
  // The second of sleep leaves time to make the state and take the first listing while the child
  // is still a fork.
  Child execs([] {
    ::usleep(1'000'000);
    ::execl("/bin/sleep", "sleep", "60", nullptr);
  });
  ASSERT_TRUE(
      eventually([&] { return state_code(zombie.pid()) == "Z" && state_code(stopped.pid()) == "T"; }));
  app->states().manage(build_system_monitor_state());
  const Json first = list();
  EXPECT_EQ(entry_of(first, zombie.id())["status"], "zombie");
  EXPECT_EQ(entry_of(first, stopped.id())["status"], "stopped");
  EXPECT_NE(entry_of(first, execs.id())["cmd"], "");  // a fork: this test's own command line
  ASSERT_TRUE(eventually([&] { return exe_of(execs.pid()) == sleep_path; }));
  // The load is measured over the time between the two listings, so they must lie some way apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Json second = list();
  // 100 stands for all processors together. With 8 of them a single loop reaches about 12.5, and
  // the limit below is 5 / 8 = 0.625.
  const double processors = static_cast<double>(std::thread::hardware_concurrency());
  // A loaded machine gives the loop less than a whole processor, but never next to nothing.
  EXPECT_GT(entry_of(second, busy.id())["cpu"].get<double>(), 5.0 / processors);
  EXPECT_LE(entry_of(second, busy.id())["cpu"].get<double>(), 100.0);
  // The process id is the same but the program is another, so owner and command line are dropped
  // instead of being shown for the wrong program.
  const Json exec = entry_of(second, execs.id());
  EXPECT_EQ(exec["name"], "sleep");
  EXPECT_EQ(exec["exe"], sleep_path);
  EXPECT_EQ(exec["user"], nullptr);  // the program that was read is gone
  EXPECT_EQ(exec["cmd"], "");
}

TEST_F(Processes, WrittenIsTheStorageTrafficBetweenTwoListings) {
  const fs::path data = fs::path(ORVIK_BINARY_DIR) / ("sysmon-written-" + std::to_string(::getpid()));
  const std::string marker = (folder / "go").string();
  // The child waits for the marker file, so its writing falls between the first listing and the
  // second. It then sleeps on, because its entry is needed twice more.
  Child writer([&] {
    while (!fs::exists(marker)) ::usleep(10'000);
    const int fd = ::open(data.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 4; ++i)
      if (::write(fd, block.data(), block.size()) < 0) break;
    ::fsync(fd);
    ::close(fd);
    sleep_forever();
  });
  app->states().manage(build_system_monitor_state());
  (void)list();
  orvik::testing::write_file(marker, "");
  // The size is reached before the data has been forced to storage, so a short wait follows for
  // that to finish.
  ASSERT_TRUE(eventually([&] { return fs::exists(data) && fs::file_size(data) == 4u << 20; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Json entry = entry_of(list(), writer.id());
  fs::remove(data);
  if (entry["written"] == 0) GTEST_SKIP() << "this file system does not account written bytes per process";
  // Four blocks of 1048576 bytes make 4194304. File system overhead may add to this, so it is a
  // lower bound.
  EXPECT_GE(entry["written"].get<std::uint64_t>(), 4u << 20);
  // Each listing sets a new starting point, so the same traffic is not reported twice.
  EXPECT_EQ(entry_of(list(), writer.id())["written"], 0u);
}

}  // namespace
}  // namespace orvik::system_monitor
