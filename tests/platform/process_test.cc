/*
 * Exercises run_process, which waits for a program and returns its exit and captured text, and
 * start_detached, which returns a pid without waiting, mostly with small shell scripts in a
 * temporary folder. Several tests change what the whole process shares, such as PATH, standard
 * input, signal actions and open descriptors, so they must not run side by side in one process.
 * What a child saw is learned from its output, from files it writes or from /proc. Where timing
 * matters, a fifo holds the child until the test lets it go.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/environment.h"
#include "platform/file_size_signal.h"
#include "platform/pty.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"
#include "temp_folder.h"

namespace orvik::platform {
namespace {

using namespace std::string_literals;
using orvik::testing::eventually;
using orvik::testing::path_led_by;
using orvik::testing::PlantedPrograms;
using orvik::testing::read_file;
using orvik::testing::ScopedEnv;
using testing::TempFolder;
using Args = std::vector<std::string>;

// A part counts only once its NUL is found: "a", NUL, NUL, "b" gives "a" and an empty part, and
// the unfinished "b" is dropped.
std::vector<std::string> split_nul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  return parts;
}

// This process's open descriptors, leaving out the one that reads the listing.
std::set<int> open_descriptors() {
  std::set<int> fds;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  while (const dirent* entry = ::readdir(dir)) {
    // The entries "." and ".." are no descriptors, and atoi would turn them into 0.
    if (entry->d_name[0] != '.') fds.insert(std::atoi(entry->d_name));
  }
  fds.erase(::dirfd(dir));
  ::closedir(dir);
  return fds;
}

TEST(RunProcess, CannotBeStarted) {
  TempFolder temp;
  // Without an execute bit the file is found but may not be run, which must give EACCES and not
  // ENOENT.
  const auto plain = temp.write("plain", "#!/bin/sh\necho ran\n", 0644);
  temp.write("plain-on-path", "#!/bin/sh\necho ran\n", 0644);
  // Executable, but neither a binary nor a #! script. The exec error must be reported, not
  // answered by handing the file to a shell, as execvp would do.
  const auto garbage = temp.write("garbage", "\x01\x02 not a program\n", 0755);
  std::filesystem::create_directory(temp.path() / "folder-on-path");
  ScopedEnv path("PATH", path_led_by(temp.path()));
  struct Case {
    std::string program;
    ProcessOptions options;
    std::string error;
  };
  for (const Case& c : {
           Case{"orvik-no-such-program", {}, "No such file or directory (os error 2)"},
           Case{(temp.path() / "missing").string(), {}, "No such file or directory (os error 2)"},
           Case{"", {}, "No such file or directory (os error 2)"},
           Case{plain, {}, "Permission denied (os error 13)"},
           Case{"plain-on-path", {}, "Permission denied (os error 13)"},
           Case{"folder-on-path", {}, "Permission denied (os error 13)"},
           Case{temp.path().string(), {}, "Permission denied (os error 13)"},
           Case{garbage, {}, "Exec format error (os error 8)"},
           Case{"sh",
                {.working_dir = (temp.path() / "missing").string()},
                "No such file or directory (os error 2)"},
       }) {
    auto run = run_process(c.program, Args{"-c", "echo ran"}, c.options);
    ASSERT_FALSE(run) << c.program << " ran: " << run->out;
    EXPECT_EQ(run.error(), c.error) << c.program;
    // A detached start does not wait for the program to end, yet it must still report that the
    // program never began.
    auto detached = start_detached(c.program, Args{"-c", "echo ran"}, c.options);
    ASSERT_FALSE(detached) << c.program;
    EXPECT_EQ(detached.error(), c.error) << c.program;
  }
}

TEST(RunProcess, RanAndFailedIsAnExitNotAnError) {
  TempFolder temp;
  const auto script = temp.script("fails", "echo partial; echo why >&2; exit 3");
  auto run = run_process(script, {}, {.err = Output::capture});
  ASSERT_TRUE(run) << run.error();
  // Code and signal exclude each other: an exit fills code and leaves signal empty, and death by a
  // signal does the reverse.
  EXPECT_EQ(run->code, 3);
  EXPECT_EQ(run->signal, std::nullopt);
  EXPECT_FALSE(run->success());
  EXPECT_EQ(run->out, "partial\n");
  EXPECT_EQ(run->err, "why\n");
}

TEST(RunProcess, EndedBySignal) {
  TempFolder temp;
  for (int signal : {SIGTERM, SIGKILL, SIGSEGV}) {
    // $$ is the shell itself, so the signal hits the very process that was started. Were it not to
    // die, "survived" would turn up in the output.
    const auto script = temp.script("killed", "kill -" + std::to_string(signal) + " $$; echo survived");
    auto run = run_process(script, {});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->signal, signal);
    EXPECT_EQ(run->code, std::nullopt);
    EXPECT_FALSE(run->success());
    EXPECT_EQ(run->out, "");
  }
}

TEST(RunProcess, ArgumentsReachTheProgramUnchanged) {
  TempFolder temp;
  // "$0" checks the program's own name along with its arguments. Each item ends in a NUL, the one
  // byte an argument cannot hold, so blanks and newlines inside items do no harm to the split.
  const auto script = temp.script("echo-args", R"(printf '%s\0' "$0" "$@")");
  // A shell parsing these would split at blanks, expand * and $HOME, run the backticks and lose
  // the empty argument. None of that may happen on the way.
  const Args args = {"with space", "\"double\"", "'single'", "-n",          "--flag=x",  "-",
                     "",           "$HOME",      "*",        "a\\b",        "new\nline", "tab\there",
                     "; rm -rf x", "`id`",       "کوروِل",    " lead trail "};
  auto run = run_process(script, args);
  ASSERT_TRUE(run) << run.error();
  Args expected = {script};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(split_nul(run->out), expected);
}

TEST(RunProcess, FoundOnPathFirstMatchWins) {
  TempFolder first, second;
  first.script("orvik-fake", "echo first \"$@\"");
  second.script("orvik-fake", "echo second");
  ScopedEnv later("PATH", path_led_by(second.path()));
  ScopedEnv earlier("PATH", path_led_by(first.path()));
  auto run = run_process("orvik-fake", Args{"-x"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, "first -x\n");
  EXPECT_EQ(find_program("orvik-fake"), (first.path() / "orvik-fake").string());
}

TEST(ProgramLookup, OnlyAbsoluteFoldersOfPathAreSearched) {
  PlantedPrograms planted("orvik-planted");
  const std::string not_found = "No such file or directory (os error 2)";
  // Each PATH is empty or holds an empty or relative entry. By the usual rule an empty entry means
  // the current folder and a relative one starts from it; here both are skipped, so the planted
  // program must not be found.
  for (const char* path : {"", ":/usr/bin", "/usr/bin::/bin", "/usr/bin:/bin:", "relative:/usr/bin",
                           "./relative:/usr/bin", ".:/usr/bin"}) {
    ScopedEnv env("PATH", path);
    auto run = run_process("orvik-planted", {});
    // If the program does run, the word "started" stands in for the error and makes the comparison
    // fail with a clear message.
    EXPECT_EQ(run ? "started" : run.error(), not_found) << path;
    auto detached = start_detached("orvik-planted", {});
    EXPECT_EQ(detached ? "started" : detached.error(), not_found) << path;
    EXPECT_EQ(find_program("orvik-planted"), std::nullopt) << path;
    // The planted folder is also the child's cwd, which would matter if the lookup took place
    // after the change of folder.
    auto in_pty = start_in_pty(
        {.program = "orvik-planted", .args = {}, .cwd = planted.folder().string(), .env = {}}, {80, 24});
    EXPECT_EQ(in_pty ? "started" : in_pty.error().os_text, not_found) << path;
  }
  // Has to come before the ./ start below, which does leave a trace.
  EXPECT_FALSE(planted.any_started());

  // A name with a slash is still taken as it is, from where the program stands.
  auto given = run_process("./orvik-planted", {});
  ASSERT_TRUE(given) << given.error();
  EXPECT_TRUE(planted.any_started());

  TempFolder bin;
  bin.script("orvik-planted", "echo absolute");
  // The one absolute folder is found although the entries around it are relative or empty, and it
  // alone is left in the search path.
  ScopedEnv env("PATH", "relative::" + bin.path().string() + ":.");
  auto run = run_process("orvik-planted", {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, "absolute\n");
  EXPECT_EQ(program_search_path(), bin.path().string());
  ScopedEnv mixed("PATH", "/usr/bin::relative:/bin:.");
  EXPECT_EQ(program_search_path(), "/usr/bin:/bin");
  // An unset PATH falls back to these two folders rather than to an empty list.
  ScopedEnv unset("PATH", std::nullopt);
  EXPECT_EQ(program_search_path(), "/bin:/usr/bin");
}

TEST(FindProgram, ExecutableFilesOnly) {
  TempFolder temp;
  const auto runnable = temp.script("runnable", "true");
  temp.write("not-runnable", "#!/bin/sh\n", 0644);
  ScopedEnv path("PATH", path_led_by(temp.path()));
  EXPECT_EQ(find_program("runnable"), runnable);
  // A full path to a runnable file comes back as it was given.
  EXPECT_EQ(find_program(runnable), runnable);
  EXPECT_EQ(find_program("not-runnable"), std::nullopt);
  EXPECT_EQ(find_program((temp.path() / "not-runnable").string()), std::nullopt);
  EXPECT_EQ(find_program("orvik-no-such-program"), std::nullopt);
  EXPECT_EQ(find_program(""), std::nullopt);
  // Cut at its NUL this would be "sh", which the search could find.
  EXPECT_EQ(find_program("sh\0x"s), std::nullopt);
}

TEST(RunProcess, StreamsGoWhereAsked) {
  TempFolder temp;
  // Each stream names what it is connected to, on standard error when that is captured.
  const auto script =
      temp.script("where", "links=$(readlink /proc/$$/fd/0 /proc/$$/fd/1); echo \"$links\" >&2");
  struct Case {
    Output out;
    std::string err_starts;
  };
  // The script prints one link per line: standard input, then standard output. A pipe's number
  // differs from run to run, so only the start of the text is compared.
  for (const Case& c :
       {Case{Output::capture, "/dev/null\npipe:["}, Case{Output::discard, "/dev/null\n/dev/null\n"}}) {
    auto run = run_process(script, {}, {.out = c.out, .err = Output::capture});
    ASSERT_TRUE(run) << run.error();
    EXPECT_THAT(run->err, ::testing::StartsWith(c.err_starts));
  }
  auto quiet = run_process(temp.script("noisy", "echo out; echo err >&2"), {});
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->out, "out\n");
  EXPECT_EQ(quiet->err, "") << "standard error is discarded unless asked for";
}

TEST(RunProcess, StandardInputClosedOrInherited) {
  TempFolder temp;
  const auto cat = temp.script("cat-in", "cat");
  // The four bytes fit in the pipe's buffer, so the write returns before there is a reader. The
  // write end must be closed before the runs, or the inheriting cat would never see the end of its
  // input.
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  ASSERT_EQ(::write(feed[1], "fed\n", 4), 4);
  ::close(feed[1]);
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(feed[0], STDIN_FILENO);
  ::close(feed[0]);
  // Runs before the inheriting case: had it read our input, "fed" would be used up and both checks
  // below would fail.
  auto closed = run_process(cat, {}, {.in = Input::closed});
  auto inherited = run_process(cat, {}, {.in = Input::inherit});
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  // Our own standard input is already back in place, so leaving the test here does not disturb
  // later ones.
  ASSERT_TRUE(closed && inherited);
  EXPECT_EQ(closed->out, "") << "a closed standard input reads nothing, not ours";
  EXPECT_EQ(closed->code, 0);
  EXPECT_EQ(inherited->out, "fed\n");
}

TEST(RunProcess, LargeOutputOnBothStreams) {
  TempFolder temp;
  // Standard error is filled first, far past a pipe's buffer: a runner that reads standard output
  // to its end before standard error would wait for ever.
  const auto script = temp.script("flood",
                                  "head -c 4194304 /dev/zero | tr '\\0' e >&2\n"
                                  "head -c 3145728 /dev/zero | tr '\\0' o\n"
                                  "head -c 1048576 /dev/zero | tr '\\0' E >&2");
  auto run = run_process(script, {}, {.err = Output::capture});
  ASSERT_TRUE(run) << run.error();
  // 3 MiB on one stream and 4 + 1 MiB on the other. A lost or repeated block changes the length,
  // and E after e shows that the order is kept.
  EXPECT_EQ(run->out, std::string(3145728, 'o'));
  EXPECT_EQ(run->err, std::string(4194304, 'e') + std::string(1048576, 'E'));
  auto discarded = run_process(script, {}, {.out = Output::discard, .err = Output::discard});
  ASSERT_TRUE(discarded);
  EXPECT_EQ(discarded->code, 0);
}

TEST(RunProcess, EnvironmentAndWorkingFolder) {
  TempFolder temp;
  ASSERT_TRUE(set_env_var("ORVIK_KEPT", "kept"));
  ASSERT_TRUE(set_env_var("ORVIK_REMOVED", "present"));
  // ${NAME-unset} prints "unset" only for a variable that does not exist, so one left empty
  // instead of removed would show up as a difference.
  const auto script = temp.script(
      "show-env",
      R"sh(printf '%s|%s|%s|%s' "${ORVIK_KEPT-unset}" "${ORVIK_SET-unset}" "${ORVIK_REMOVED-unset}" "$(pwd)")sh");
  // The env list alters the inherited environment and does not replace it: a value sets, nullopt
  // removes, and ORVIK_KEPT passes through.
  auto run = run_process(script, {},
                         {.working_dir = temp.path().string(),
                          .env = {{"ORVIK_SET", "a b=c"}, {"ORVIK_REMOVED", std::nullopt}}});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, "kept|a b=c|unset|" + temp.path().string());
  EXPECT_EQ(env_var("ORVIK_REMOVED"), "present") << "the child's changes stay in the child";
}

TEST(RunProcess, RefusesWhatCannotBePassedOn) {
  struct Case {
    const char* what;
    Args args;
    ProcessOptions options;
  };
  // Strings handed to exec end at their first NUL, so "echo x", NUL, "y" would run as "echo x". A
  // variable named A=B with the value x would reach the child as A holding "B=x".
  for (const Case& c : {
           Case{"argument with NUL", {"-c", "echo x\0y"s}, {}},
           Case{"program with NUL", {}, {}},
           Case{"variable name with =", {"-c", "true"}, {.env = {{"A=B", "x"}}}},
           Case{"empty variable name", {"-c", "true"}, {.env = {{"", "x"}}}},
           Case{"value with NUL", {"-c", "true"}, {.env = {{"ORVIK_V", "x\0y"s}}}},
           Case{"folder with NUL", {"-c", "true"}, {.working_dir = "/tmp\0/x"s}},
       }) {
    // The table has no column for the program, so this case is picked out by its label.
    const std::string program = std::string(c.what) == "program with NUL" ? "sh\0-c"s : "sh";
    auto run = run_process(program, c.args, c.options);
    ASSERT_FALSE(run) << c.what;
    EXPECT_EQ(run.error(), "Invalid argument (os error 22)") << c.what;
  }
}

TEST(RunProcess, NoDescriptorReachesTheChild) {
  // Inheritable descriptors of the kind other code of the program may leave open.
  const int file = ::open("/dev/null", O_RDONLY);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  Args probes;
  // Probes run to 8 past our highest descriptor, to take in numbers the runner opens for its own
  // use. readlink prints nothing on standard output for a link that does not exist, so any text
  // there names a descriptor that came through.
  for (int fd = 3; fd <= *open_descriptors().rbegin() + 8; ++fd)
    probes.push_back("/proc/self/fd/" + std::to_string(fd));
  auto run = run_process("readlink", probes, {.err = Output::capture});
  ::close(file);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, "") << "descriptors open in the child beyond 0, 1 and 2";
}

TEST(RunProcess, OwnPipesAreCloseOnExec) {
  // While one thread's child runs, a program started another way (plain fork and exec) must not
  // see the runner's pipes.
  TempFolder temp;
  // The child creates "started" and then waits on the fifo, which keeps the run, and with it the
  // runner's pipes, open while the test looks at them.
  const auto gate = temp.path() / "gate";
  const auto started = temp.path() / "started";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const auto script = temp.script("waits", "touch \"$1\"; read line < \"$2\"; echo done");
  // Written by the runner thread, so it may be read only after the join.
  Result<ProcessExit> waited = fail("not run");
  const auto before = open_descriptors();
  std::thread runner([&] {
    waited = run_process(script, Args{started.string(), gate.string()}, {.err = Output::capture});
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(started); }));
  // What opened since is the runner's: the read ends of the two pipes it is reading.
  std::vector<std::string> argv_texts = {"/usr/bin/readlink"};
  for (int fd : open_descriptors())
    if (!before.contains(fd)) argv_texts.push_back("/proc/self/fd/" + std::to_string(fd));
  // The readlink path plus two descriptors makes three. Any other count would mean that the check
  // below probes the wrong thing.
  EXPECT_EQ(argv_texts.size(), 3u) << "the runner should hold its two pipes now";

  const auto listing = temp.path() / "listing";
  // The pointers lead into argv_texts, which must not change from here on. The array is built
  // before the fork because the child of a process with several threads may call only
  // async-signal-safe functions until it execs.
  std::vector<char*> argv;
  for (auto& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // dup2 does not copy the close-on-exec flag, so readlink gets the listing as its standard
    // output while the original descriptor closes.
    const int out = ::open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Opening the fifo for writing waits for the script's read, and the line then lets the script
  // finish, without which the join would not return.
  std::ofstream(gate) << "go\n";
  runner.join();

  EXPECT_EQ(orvik::testing::read_file(listing), "")
      << "the runner's descriptors reached a program it did not start";
  ASSERT_TRUE(waited) << waited.error();
  EXPECT_EQ(waited->out, "done\n");
}

TEST(RunProcess, LeavesNoDescriptorOpenInUs) {
  TempFolder temp;
  const auto script = temp.script("both", "echo out; echo err >&2");
  const auto before = open_descriptors();
  // A run, a failed start and a detached start take different paths, and each must close what it
  // opened. Ten rounds make even a single forgotten descriptor per round plain.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(run_process(script, {}, {.err = Output::capture}));
    ASSERT_FALSE(run_process("orvik-no-such-program", {}, {.err = Output::capture}));
    ASSERT_TRUE(start_detached(script, {}));
  }
  EXPECT_EQ(open_descriptors(), before);
}

std::optional<char> process_state(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The name stands in brackets and may hold blanks or brackets itself, so the last ")" is the one
  // to trust: in "12 (a) b) S" the state S is two places after it. A process that is gone from
  // /proc gives nullopt.
  const std::size_t paren = line.rfind(')');
  return paren + 2 < line.size() ? std::optional(line[paren + 2]) : std::nullopt;
}

TEST(StartDetached, NotWaitedForAndNeverAZombie) {
  TempFolder temp;
  const auto gate = temp.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  // The child blocks until the test opens the gate, so a start that waited would never return.
  const auto script = temp.script("held", "read line < \"$1\"");
  auto pid = start_detached(script, Args{gate.string()});
  ASSERT_TRUE(pid) << pid.error();
  // A missing state also differs from 'Z', so the process must be seen to exist as well.
  EXPECT_TRUE(eventually([&] { return process_state(*pid).has_value() && process_state(*pid) != 'Z'; }));
  std::ofstream(gate) << "go\n";
  // Once it ends it must be reaped: it leaves /proc rather than staying there as "Z" (defunct).
  EXPECT_TRUE(eventually([&] { return !process_state(*pid).has_value(); }))
      << "state " << process_state(*pid).value_or('?');
}

// The signals /proc/<pid>/status lists as ignored, as a mask (bit n-1 for signal n).
std::uint64_t ignored_signals(const std::string& status) {
  const std::size_t at = status.find("SigIgn:\t");
  // All bits set makes the caller's check fail, so a text without this line cannot pass for one
  // with no ignored signals.
  if (at == std::string::npos) return ~std::uint64_t{0};
  // "SigIgn:" and the tab are 8 characters; the 16 hexadecimal digits after them are the whole
  // 64-bit mask.
  return std::stoull(status.substr(at + 8, 16), nullptr, 16);
}

// The shell ignores SIGXFSZ, and its sign-in modes SIGPIPE; a program it starts must not inherit
// that, or a file-size limit meant to stop it would only fail its writes.
TEST(RunProcess, ChildrenGetTheDefaultActionOfSignalsTheShellIgnores) {
  TempFolder temp;
  const auto detached_status = temp.path() / "detached";
  // The old actions are kept here and put back right after both starts, before an ASSERT can leave
  // the test.
  struct sigaction pipe_before {};
  struct sigaction file_size_before {};
  ::sigaction(SIGPIPE, nullptr, &pipe_before);
  ::sigaction(SIGXFSZ, nullptr, &file_size_before);
  // A signal that is ignored stays ignored across exec, so the default must be restored on the way
  // to the new program.
  ignore_file_size_signal();
  ::signal(SIGPIPE, SIG_IGN);
  auto waited = run_process("cat", Args{"/proc/self/status"});
  // With sh -c, the first word after the command text becomes $0, so the path reaches the shell
  // without being quoted into the command.
  auto started =
      start_detached("sh", Args{"-c", "exec cat /proc/self/status > \"$0\"", detached_status.string()});
  ::sigaction(SIGPIPE, &pipe_before, nullptr);
  ::sigaction(SIGXFSZ, &file_size_before, nullptr);
  ASSERT_TRUE(waited) << waited.error();
  ASSERT_TRUE(started) << started.error();
  // SigCgt comes after SigIgn in the status text, so once it is there the line needed has been
  // written in full.
  ASSERT_TRUE(eventually([&] { return read_file(detached_status).find("SigCgt") != std::string::npos; }));

  // Signal n is bit n-1: with SIGPIPE 13 and SIGXFSZ 25 the mask is 0x1001000. Other signals may
  // be ignored for reasons of their own and are left out.
  const std::uint64_t defaults = (std::uint64_t{1} << (SIGPIPE - 1)) | (std::uint64_t{1} << (SIGXFSZ - 1));
  EXPECT_EQ(ignored_signals(waited->out) & defaults, 0u) << waited->out;
  EXPECT_EQ(ignored_signals(read_file(detached_status)) & defaults, 0u) << read_file(detached_status);
}

TEST(StartDetached, LeadsASessionOfItsOwnWithTheStreamsAsked) {
  TempFolder temp;
  const auto report = temp.path() / "report";
  // Field 6 of the stat line is the session; the script's name holds no blank to shift it.
  const auto script = temp.script("where",
                                  "echo \"$(cut -d' ' -f6 /proc/$$/stat) $(readlink /proc/$$/fd/0)\" > "
                                  "\"$1.part\"; mv \"$1.part\" \"$1\"");
  std::error_code no_input;
  const std::string own_input = std::filesystem::read_symlink("/proc/self/fd/0", no_input).string();
  for (const Input in : {Input::closed, Input::inherit}) {
    auto pid = start_detached(script, Args{report.string()}, {.out = Output::discard, .in = in});
    ASSERT_TRUE(pid) << pid.error();
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(report); }));
    // The leader of a session has a pid equal to the session's id, so finding the pid in field 6
    // proves the new session.
    EXPECT_EQ(orvik::testing::read_file(report),
              std::to_string(*pid) + " " + (in == Input::closed ? "/dev/null" : own_input) + "\n");
    // Without this the next round would find the old report at once instead of waiting for its
    // own.
    std::filesystem::remove(report);
  }
  // A program waited for stays in ours, so that it ends with us.
  auto run = run_process(script, Args{report.string()});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(orvik::testing::read_file(report), std::to_string(::getsid(0)) + " /dev/null\n");
}

TEST(RunProcess, ManyThreadsAtOnce) {
  TempFolder temp;
  const auto script = temp.script("say", "echo \"$1\"; echo \"$1\" >&2");
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and they are read after all have joined. An element
  // keeps the last word that failed, and stays empty if none did.
  std::vector<std::string> failures(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // The word is unique to thread and round, so output that strayed from another run cannot
        // match.
        const std::string word = std::to_string(t) + "-" + std::to_string(i);
        auto run = run_process(script, Args{word}, {.err = Output::capture});
        if (!run || run->out != word + "\n" || run->err != word + "\n") failures[t] = word;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
}

TEST(OwnExecutable, IsThisTestProgram) {
  auto path = own_executable();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(std::filesystem::path(*path).is_absolute());
  // Tied to the name of the built test program, so renaming that binary means changing this line.
  EXPECT_EQ(std::filesystem::path(*path).filename(), "platform_tests");
  EXPECT_TRUE(std::filesystem::exists(*path));
}

}  // namespace
}  // namespace orvik::platform
