// The test-string match, the tree walk and the three scan commands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "fixtures.h"
#include "platform/process.h"
#include "security_suite/match_signature.h"
#include "security_suite/scan_tree.h"
#include "suite_app.h"
#include "support/fake_programs.h"
#include "support/no_dac.h"

namespace orvik::security_suite {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;
using orvik::testing::write_file;
using testing::SuiteApp;
using testing::test_bytes;
using testing::text_of;

// Builds files and trees with and without the test string, then checks which paths are reported
// and how many entries are counted. Some tests call match_signature or scan_tree directly, while
// others go through the suite's commands and read the JSON answer. Findings and the scanned count
// are separate results: a file that cannot be read still counts but adds no finding. Where
// permissions or a low descriptor limit matter, the scan runs inside run_without_dac, after the
// tree has been built.
std::string random_bytes(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(generator());
  return out;
}

bool matches(const fs::path& file) { return match_signature(file.string()).has_value(); }

class Scanning : public ::testing::Test {
 protected:
  Json scan(const Json& arguments) const {
    auto answer = suite.invoke("av_scan", arguments);
    // The streamed text is evaluated on failure alone, so error() is not called on an answer that
    // holds a value.
    EXPECT_TRUE(answer) << answer.error();
    return answer ? *answer : Json();
  }
  Json scan_custom(const fs::path& root) const { return scan({{"mode", "custom"}, {"path", root.string()}}); }
  // Keeps the paths in the order reported, without sorting, so that the order itself can be
  // compared.
  static std::vector<std::string> found(const Json& answer) {
    std::vector<std::string> paths;
    for (const auto& finding : answer["files"]) {
      EXPECT_EQ(finding["signature"], "EICAR-Test-File");
      paths.push_back(finding["path"]);
    }
    return paths;
  }

  fs::path dir = fresh_test_folder("scan-");
  SuiteApp suite;
};

TEST_F(Scanning, TheWholeStringMatchesAnywhereAndItsPrefixDoesNot) {
  const std::string string = test_bytes();
  // The string is 68 bytes long, so the prefix of 67 is one byte short. The mebibyte of filler
  // puts the match behind four full reads of 256 KiB.
  const struct {
    const char* name;
    std::string bytes;
    bool match;
  } cases[] = {
      {"exact", string, true},
      {"prefix", string.substr(0, 67), false},
      {"after-a-mebibyte", random_bytes(1 << 20, 1) + string, true},
      {"amid-binary", random_bytes(1000, 2) + string + random_bytes(1000, 3), true},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    write_file(dir / c.name, c.bytes);
    EXPECT_EQ(matches(dir / c.name), c.match) << c.name;
  }
  // Every way of splitting it across the 256 KiB reads.
  for (std::size_t before = 1; before < string.size(); ++before) {
    // With before at 1, the filler is 262143 bytes, so one byte of the string falls in the first
    // read and 67 in the second. The tail keeps the match from ending exactly at the end of the
    // file.
    write_file(dir / "split", std::string(256 * 1024 - before, 'a') + string + "tail");
    EXPECT_TRUE(matches(dir / "split")) << before;
  }
}

TEST_F(Scanning, ASparseFileIsReadOnlyWhereItHoldsData) {
  const std::string string = test_bytes();
  const off_t tebibyte = off_t(1) << 40;
  // The string is the only data, 4096 bytes before the end of 1 TiB, so a reader has to skip the
  // hole to reach it in reasonable time.
  testing::write_sparse(dir / "huge", tebibyte, {{tebibyte - 4096, string}});
  const auto before = testing::bytes_read_so_far();
  EXPECT_TRUE(matches(dir / "huge"));
  // The counter is compared as a difference, since it already includes earlier reads; less than 1
  // MiB may be added.
  EXPECT_LT(testing::bytes_read_so_far() - before, 1u << 20);

  // A hole between the halves is zeros, which the string holds none of.
  testing::write_sparse(dir / "halves", 4096 + (1 << 20) + 34,
                        {{4096 - 34, string.substr(0, 34)}, {4096 + (1 << 20), string.substr(34)}});
  // The first half fills bytes 4062 to 4095 and the second starts at 1052672. A reader that skips
  // the hole and joins the data on both sides would report a false match.
  EXPECT_FALSE(matches(dir / "halves"));
}

TEST_F(Scanning, OnlyFoldersAndRegularFilesAreOpened) {
  // Opening a FIFO for reading normally waits for a writer, so a scan that opened it would hang
  // here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink("/proc/self", dir / "proc-self");
  fs::create_symlink(dir / "missing", dir / "broken");
  write_file(dir / "hit", test_bytes());
  const Json answer = scan_custom(dir);
  EXPECT_EQ(answer["scanned"], 4);  // the FIFO, /dev/zero, the broken link and the file
  EXPECT_EQ(found(answer), std::vector<std::string>{(dir / "hit").string()});
  // Nothing under /proc is walked or counted, which is also why the proc-self link above adds
  // nothing to the four.
  EXPECT_EQ(scan_custom("/proc")["scanned"], 0);

  EXPECT_EQ(text_of(suite.invoke("download_check", {{"path", (dir / "fifo").string()}})),
            R"({"infected":false,"path":")" + (dir / "fifo").string() + R"(","signature":null})");
  ScopedEnv holds_it("ORVIK_SCAN_TEST_VALUE", test_bytes());
  EXPECT_EQ(suite.invoke("download_check", {{"path", "/proc/self/environ"}}).value()["infected"], false);
}

TEST_F(Scanning, CyclesAndSecondLinksToAFolderAreEnteredOnce) {
  fs::create_directories(dir / "a" / "b");
  write_file(dir / "a" / "b" / "hit", test_bytes());
  // This link leads from inside a back to a, so a walk that did not remember its folders would go
  // round and round.
  fs::create_directory_symlink(dir / "a", dir / "a" / "b" / "up");
  fs::create_directory_symlink(dir / "a" / "b", dir / "again");
  fs::create_directory_symlink(dir / "a" / "b", dir / "a" / "also");
  const Json answer = scan_custom(dir);
  EXPECT_EQ(answer["infected"], 1);
  // Four routes lead to the folder b, yet its file counts once. Which route comes first depends on
  // the listing order, so the counts are checked and not the path.
  EXPECT_EQ(answer["scanned"], 1);
}

TEST_F(Scanning, ATreeDeeperThanPathMaxIsWalkedWithFewDescriptors) {
  // Built name by name: the whole path is too long for any call that takes one.
  constexpr int depth = 3000;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < depth; ++level) {
    // A file beside each of the first folders is, in most listing orders, visited after the
    // folder's deep subtree: the walk must reach these folders again by name.
    for (const char* suffix : {"a", "b", "c"}) {
      const std::string name = "f" + std::to_string(level) + suffix;
      if (level < 20) close(openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
    // The next folder is opened relative to the current one before that is closed, so building
    // needs one or two descriptors at any depth.
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  const std::string string = test_bytes();
  const int file = openat(fd, "hit", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(write(file, string.data(), string.size()), static_cast<ssize_t>(string.size()));
  close(file);
  close(fd);

  orvik::testing::run_without_dac([&] {
    // Far fewer descriptors than the 3000 levels: a walk that kept one open for each level would
    // run out.
    const rlimit few{256, 256};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    ScanTally tally;
    scan_tree(dir.string(), tally);
    ASSERT_EQ(tally.findings.size(), 1u);
    // Each level adds "/d", so the path is over 6000 bytes, beyond the 4096 of PATH_MAX on Linux,
    // and still has to be reported whole.
    EXPECT_GT(tally.findings[0].path.size(), std::size_t(PATH_MAX));
    // Three files in each of the first 20 folders make 60, and the hit at the bottom is one more.
    EXPECT_EQ(tally.scanned, 61u);
    // open returns the lowest free number, so descriptors left open by the walk would push this
    // one up.
    const int after = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, 64);  // every descriptor of the walk was given back
  });
}

TEST_F(Scanning, WhatCannotBeListedOrReadAddsNothingButFilesStillCount) {
  fs::create_directories(dir / "closed");
  write_file(dir / "closed" / "hit", test_bytes());
  fs::create_directories(dir / "unsearchable");
  write_file(dir / "unsearchable" / "hit", test_bytes());
  write_file(dir / "unsearchable" / "other", "x");
  write_file(dir / "unreadable", test_bytes());
  orvik::testing::run_without_dac([&] {
    // With no permissions the folder cannot be listed, so its file is not even counted. Read
    // permission alone, as on the next folder, gives the names but no access to the files behind
    // them.
    fs::permissions(dir / "closed", fs::perms::none);
    fs::permissions(dir / "unsearchable", fs::perms::owner_read);
    fs::permissions(dir / "unreadable", fs::perms::none);
    const Json answer = scan_custom(dir);
    EXPECT_EQ(answer["scanned"], 3);  // two entries of the unsearchable folder, the unreadable file
    EXPECT_EQ(answer["infected"], 0);
  });
}

TEST_F(Scanning, FindingsComeInTheOrderFindListsTheFiles) {
  for (const char* folder : {"one/two", "one/three", "four", "five/six/seven"})
    fs::create_directories(dir / folder);
  for (const char* file : {"one/hit-a", "one/two/hit-b", "one/two/clean", "one/three/hit-c", "four/hit-d",
                           "five/six/seven/hit-e", "hit-f", "five/clean"}) {
    write_file(dir / file, std::string(file).find("hit") != std::string::npos ? test_bytes() : "clean");
  }
  // A link to a file is followed and reported under its own path, so the content of hit-d is found
  // twice.
  fs::create_symlink(dir / "four" / "hit-d", dir / "one" / "hit-link");
  const Json answer = scan_custom(dir);

  // The order of entries is up to the file system, so the expected list is taken from find on the
  // same tree. The -L option makes it follow links as the scan does.
  const std::vector<std::string> args = {"-L", dir.string(), "-name", "hit*"};
  const auto listed = platform::run_process("find", args);
  ASSERT_TRUE(listed && listed->success());
  std::vector<std::string> expected;
  std::istringstream lines(listed->out);
  for (std::string line; std::getline(lines, line);) expected.push_back(line);
  EXPECT_EQ(found(answer), expected);
  // Eight files and the link; seven of the nine are findings.
  EXPECT_EQ(answer["scanned"], 9);
}

TEST_F(Scanning, ModesChooseTheRoot) {
  write_file(dir / "hit", test_bytes());
  const testing::ScopedWorkingFolder here(dir);
  ScopedEnv home("HOME", dir.string());
  EXPECT_EQ(
      text_of(suite.invoke("av_scan", {{"mode", "custom"}})),
      R"({"files":[{"path":"./hit","signature":"EICAR-Test-File"}],"infected":1,"mode":"custom","root":".","scanned":1})");
  // A null path is treated like an absent one and gives the working folder.
  EXPECT_EQ(scan({{"mode", "custom"}, {"path", nullptr}})["root"], ".");
  // Mode names are compared with case, so "Quick" is refused.
  EXPECT_EQ(text_of(suite.invoke("av_scan", {{"mode", "Quick"}})), "error: unknown scan mode");
  EXPECT_EQ(text_of(suite.invoke("av_scan", {{"mode", "custom"}, {"path", (dir / "hit").string()}})),
            R"({"files":[{"path":")" + (dir / "hit").string() +
                R"(","signature":"EICAR-Test-File"}],"infected":1,"mode":"custom","root":")" +
                (dir / "hit").string() + R"(","scanned":1})");
  // A root that does not exist is no error: it counts as one entry scanned, with no finding.
  EXPECT_EQ(text_of(suite.invoke("av_scan", {{"mode", "custom"}, {"path", "missing"}})),
            R"({"files":[],"infected":0,"mode":"custom","root":"missing","scanned":1})");

  for (const char* mode : {"quick", "full"}) {
    // These two modes take their root from HOME and pay no attention to the path given.
    const Json answer = scan({{"mode", mode}, {"path", "/ignored"}});
    EXPECT_EQ(answer["root"], dir.string()) << mode;
    EXPECT_EQ(answer["infected"], 1) << mode;
  }
  home.set("HOME", std::nullopt);
  EXPECT_EQ(scan({{"mode", "quick"}})["root"], ".");
  // A HOME that is not valid UTF-8 is treated like an unset one, and the root falls back to the
  // working folder.
  home.set("HOME", "/tmp/\xff");
  EXPECT_EQ(scan({{"mode", "full"}})["root"], ".");
}

TEST_F(Scanning, UsbScanTestsTheEntriesOfOneFolderAndDownloadCheckOneFile) {
  write_file(dir / "hit", test_bytes());
  write_file(dir / "clean", "x");
  fs::create_directory(dir / "sub");
  write_file(dir / "sub" / "hit", test_bytes());
  const std::string folder = dir.string();
  // The three entries are hit, clean and the folder sub itself; sub is not entered, so the hit
  // inside it is not reported.
  EXPECT_EQ(text_of(suite.invoke("usb_scan", {{"path", folder}})),
            R"({"infected":[{"path":")" + folder + R"(/hit","signature":"EICAR-Test-File"}],"path":")" +
                folder + R"(","scanned":3})");
  // A path to a file has no entries to list, so nothing is scanned, even though the file itself
  // holds the string.
  EXPECT_EQ(text_of(suite.invoke("usb_scan", {{"path", folder + "/hit"}})),
            R"({"infected":[],"path":")" + folder + R"(/hit","scanned":0})");
  EXPECT_EQ(text_of(suite.invoke("download_check", {{"path", folder + "/hit"}})),
            R"({"infected":true,"path":")" + folder + R"(/hit","signature":"EICAR-Test-File"})");
  // A missing file and a folder both give a plain negative answer and not an error.
  for (const std::string& path : {folder + "/missing", folder}) {
    EXPECT_EQ(text_of(suite.invoke("download_check", {{"path", path}})),
              R"({"infected":false,"path":")" + path + R"(","signature":null})");
  }
}

TEST_F(Scanning, APathHoldingANulNamesNothing) {
  write_file(dir / "hit", test_bytes());
  // The length of 5 is given because the literal would otherwise end at its leading NUL. A C call
  // handed this path would stop there and open hit.
  const std::string cut = (dir / "hit").string() + std::string("\0tail", 5);
  const Json scanned = scan_custom(cut);
  EXPECT_EQ(scanned["scanned"], 1);
  EXPECT_EQ(scanned["infected"], 0);
  EXPECT_EQ(scanned["root"], cut);
  // Cut at the NUL this would be the folder itself, with one entry to scan; zero shows that it was
  // not cut.
  EXPECT_EQ(suite.invoke("usb_scan", {{"path", dir.string() + std::string("\0", 1)}}).value()["scanned"], 0);
  EXPECT_EQ(suite.invoke("download_check", {{"path", cut}}).value()["infected"], false);
}

TEST(BuiltProgram, HoldsNoWholeCopyOfTheTestString) {
  const std::string string = test_bytes();
  for (const char* built : {ORVIK_SECURITY_SUITE_LIBRARY, ORVIK_SHELL_PROGRAM}) {
    if (std::string_view(built).empty()) continue;
    const std::string bytes = orvik::testing::read_file(built, orvik::testing::IfMissing::fail);
    // Without this check an empty read would let the search below pass without testing anything.
    EXPECT_FALSE(bytes.empty()) << built;
    // The string matches anywhere in a file, so a whole copy in the binary would make the suite
    // report its own program.
    EXPECT_EQ(bytes.find(string), std::string::npos) << built;
  }
}

}  // namespace
}  // namespace orvik::security_suite
