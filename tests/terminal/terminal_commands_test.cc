// The terminal's commands on real pseudo terminals, with fixture shells.
#include "terminal/terminal_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../shell/shell_app.h"
#include "main/app_setup.h"
#include "support/fake_programs.h"
#include "terminal/pty_reader.h"
#include "terminal/terminal_state.h"
#include "terminal_app.h"

namespace orvik::terminal {
namespace {

using namespace std::chrono_literals;
using orvik::testing::eventually;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;
using orvik::testing::write_file;
using testing::fixture_shell;
using testing::TerminalApp;
using testing::zombie_children;

constexpr char refusal[] = "terminal commands are only available in the Terminal app";
// These four need the registered state. pty_shells is left out because it answers without one.
const char* const state_commands[] = {"pty_spawn", "pty_write", "pty_resize", "pty_kill"};

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

// Whether the process has ended (a zombie has).
bool gone(pid_t pid) {
  // An empty text means the process is gone from /proc. Otherwise the state letter stands two
  // places after the last ")", as in "12 (sh) Z 1"; searching from the end copes with names that
  // hold a bracket.
  const std::string stat = orvik::testing::read_file("/proc/" + std::to_string(pid) + "/stat");
  return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
}

// The script writes the file in its own time; until then the text is empty, atoi gives 0 and the
// wait goes on.
pid_t read_pid(const std::string& file) {
  pid_t pid = 0;
  eventually([&] { return (pid = std::atoi(orvik::testing::read_file(file).c_str())) > 0; });
  return pid;
}

TEST(TerminalRows, AllRunOnTheMainThread) {
  framework::CommandTable table;
  register_terminal_commands(table, {testing::terminal_panel});
  ASSERT_EQ(table.entries().size(), 5u);
  for (const auto& entry : table.entries())
    EXPECT_EQ(entry.runs_on, framework::RunsOn::main_thread) << entry.name;
}

TEST(TerminalEditions, OtherEditionsRefuse) {
  // The work edition's compiled-in table, then the file manager's with a state registered by hand.
  shell::testing::ShellApp work;
  TerminalApp files("https://panel.orvik.example/app/file-manager?sv=1", false);
  // The second body has a wrong id and a wrong size. That it gets the same answer as the empty one
  // shows that the state is looked up before the arguments are read.
  const Json bodies[] = {Json::object(), Json{{"id", "x"}, {"cols", -1}}};
  for (const char* name : state_commands) {
    for (const auto& body : bodies) {
      EXPECT_EQ(text_of(work.app->invoke(name, body)),
                "error: state not managed for field `state` on command `" + std::string(name) + "`")
          << name;
      EXPECT_EQ(text_of(files.invoke(name, body)), text_of(work.app->invoke(name, body))) << name;
    }
  }
  EXPECT_EQ(text_of(work.app->invoke("pty_shells")), std::string("error: ") + refusal);
  // With a state in place the lookup succeeds, so the refusal now has to come from the commands
  // themselves.
  files.app->states().manage(build_terminal_state());
  EXPECT_EQ(text_of(files.invoke("pty_spawn", {{"shell", fixture_shell("echo started")}})),
            std::string("error: ") + refusal);
  EXPECT_EQ(text_of(files.invoke("pty_shells")), std::string("error: ") + refusal);
  EXPECT_TRUE(files.app->emitted().empty());
  // The refused spawn used up no id, which together with the empty event list shows that it
  // stopped before starting anything.
  EXPECT_EQ(files.app->states().get<TerminalState>()->lock()->next_id, 0u);
}

TEST(TerminalEditions, SetUpRegistersTheStateOnlyInTheTerminalEdition) {
  for (const std::string& panel :
       {std::string(shell::testing::work_panel), std::string(testing::terminal_panel)}) {
    auto app = framework::testing::HeadlessApp::create();
    shell::SetupHooks hooks;
    // An empty hook takes the place of the gate's start, so only the set-up itself runs.
    hooks.start_gate = [](shell::SplashGate) {};
    orvik::testing::FakeBin fakes{orvik::testing::FakeBin::PathUse::only};
    ASSERT_TRUE(shell::app_setup(app, {"Quorvel", panel}, shell::testing::test_settings(panel), hooks));
    EXPECT_EQ(app->states().get<TerminalState>() != nullptr, is_terminal_app(panel)) << panel;
  }
}

TEST(TerminalArguments, BadArgumentsStartAndWriteNothing) {
  TerminalApp t;
  struct Case {
    const char* command;
    Json body;
    const char* key;
  };
  // Each body breaks one rule: out of range, negative, fractional, wrong type or missing. `key` is
  // the argument the answer has to name. No terminal 1 exists, yet the answers speak of the
  // arguments, so these are checked before the terminal is looked up.
  const Case cases[] = {
      {"pty_spawn", {{"cols", 70000}}, "cols"},
      {"pty_spawn", {{"cols", -1}}, "cols"},
      {"pty_spawn", {{"cols", 80.5}}, "cols"},
      {"pty_spawn", {{"shell", 5}}, "shell"},
      {"pty_write", {{"id", "1"}, {"data", "x"}}, "id"},
      {"pty_write", {{"id", -1}, {"data", "x"}}, "id"},
      {"pty_write", {{"id", 1}}, "data"},
      {"pty_write", {{"data", "x"}}, "id"},
      {"pty_resize", {{"id", 1}, {"cols", 80}}, "rows"},
      {"pty_kill", Json::object(), "id"},
  };
  for (const auto& c : cases) {
    const std::string prefix =
        "error: invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: ";
    EXPECT_TRUE(text_of(t.invoke(c.command, c.body)).starts_with(prefix))
        << text_of(t.invoke(c.command, c.body));
  }
  // next_id still 0 means that no bad spawn got as far as taking an id.
  EXPECT_EQ(t.app->states().get<TerminalState>()->lock()->next_id, 0u);
  EXPECT_TRUE(t.app->emitted().empty());
}

TEST(TerminalShells, AnswerTheListWithTheDefaultFirst) {
  TerminalApp t;
  // With SHELL unset no login shell moves to the front, so /bin/sh is certain to be the last
  // entry.
  ScopedEnv shell_var("SHELL", std::nullopt);
  auto answer = t.invoke("pty_shells");
  ASSERT_TRUE(answer) << answer.error();
  const auto& shells = (*answer)["shells"];
  ASSERT_FALSE(shells.empty());
  EXPECT_EQ(shells.back(), (Json{{"id", "sh"}, {"name", "shell-sh"}, {"path", "/bin/sh"}}));
}

TEST(TerminalIds, CountUpSkipFailuresAndWrapWithATakeover) {
  TerminalApp t;
  // With exec, sleep takes the shell's place, so the terminal holds a single process that stays
  // until it is killed.
  const std::string idle = fixture_shell("exec sleep 30");
  EXPECT_EQ(text_of(t.invoke("pty_spawn", {{"shell", idle}})), R"({"id":1,"shell":")" + idle + "\"}");
  EXPECT_EQ(t.spawn({{"shell", idle}}), 2u);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", 1}})), "null");
  // This failure lies between ids 2 and 3, so it takes none, and the killed terminal's id 1 is not
  // handed out again.
  EXPECT_TRUE(t.invoke("pty_spawn", {{"shell", "/nonexistent/shell"}}).error().starts_with("CreateProcessW"));
  EXPECT_EQ(t.spawn({{"shell", idle}}), 3u);

  // The counter at its end: the next id is 0, which terminal 0 still holds.
  const std::string silent = fixture_shell("echo $$ > \"$0.pid\"; stty raw -echo; exec sleep 30");
  // next_id holds the last id given out, and one more than 0xFFFFFFFF wraps to 0. Doing this twice
  // gives two terminals the id 0.
  t.app->states().get<TerminalState>()->lock()->next_id = 0xFFFFFFFFu;
  EXPECT_EQ(t.spawn({{"shell", silent}}), 0u);
  const pid_t old_shell = read_pid(silent + ".pid");
  // A paste the sleeping shell never reads stays queued.
  auto queued = t.start("pty_write", {{"id", 0}, {"data", std::string(1 << 20, 'x')}});
  EXPECT_EQ(queued.wait_for(200ms), std::future_status::timeout);
  t.app->states().get<TerminalState>()->lock()->next_id = 0xFFFFFFFFu;
  EXPECT_EQ(t.spawn({{"shell", idle}}), 0u);
  ASSERT_EQ(queued.wait_for(5s), std::future_status::ready);
  // The takeover ends the old terminal 0: its waiting write is answered with an error instead of
  // moving on to the new shell, and the old shell goes.
  EXPECT_EQ(text_of(queued.get()), "error: no such terminal");
  EXPECT_TRUE(eventually([&] { return gone(old_shell); }, 3s));
  // 1 is missing here because it was killed above.
  for (std::uint32_t id : {0u, 2u, 3u}) EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalShell, SeesItsVariablesSizeFolderAndAPlainStart) {
  TerminalApp t;
  const auto folder = fresh_test_folder("cwd-");
  ScopedEnv env;
  // Values that differ from the expected ones, so that a match can't simply be inherited from the
  // test's own environment.
  env.set("TERM", "dumb").set("COLORTERM", std::nullopt).set("USERPROFILE", "/nonexistent");
  // One descriptor left inheritable, one signal blocked on the calling thread, one ignored.
  const int leaked = ::fcntl(0, F_DUPFD, 40);
  ASSERT_GE(leaked, 40);
  sigset_t usr1, old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &usr1, &old_mask);
  // Ignored signals and the blocked mask both survive exec, so the start has to reset them in the
  // new process. They are put back only after the spawn, because the shell inherits from this
  // moment.
  auto old_usr2 = ::signal(SIGUSR2, SIG_IGN);
  // The first tr turns the list of descriptors into one line; the last one turns tabs into "=" and
  // line ends into blanks, hence the "SigBlk:=" looked for below.
  const std::string shell = fixture_shell(
      "echo \"vars=$TERM,$COLORTERM,$TERM_PROGRAM\"; echo \"size=$(stty size)\"; echo \"pwd=$(pwd)\"\n"
      "printf 'fds='; ls /proc/self/fd | tr '\\n' ' '; echo\n"
      "grep -E '^Sig(Blk|Ign)' /proc/self/status | tr '\\t\\n' '= '; echo; echo done");
  const auto id = t.spawn({{"shell", shell}, {"cwd", folder.string()}, {"cols", 5}, {"rows", 1}});
  ::signal(SIGUSR2, old_usr2);
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::close(leaked);
  ASSERT_TRUE(t.output_shows(id, "done")) << t.output(id);
  const std::string out = t.output(id);
  EXPECT_NE(out.find("vars=xterm-256color,truecolor,OrvikTerminal\r\n"), std::string::npos) << out;
  // The asked 5 by 1 rises to 10 by 2, and stty prints rows first. The "\r" comes from the
  // terminal, which turns each "\n" into "\r\n".
  EXPECT_NE(out.find("size=2 10\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pwd=" + folder.string() + "\r\n"), std::string::npos) << out;
  // 0 to 2 are the standard streams and 3 is the folder that ls itself has open; the one from 40
  // up must not appear.
  EXPECT_NE(out.find("fds=0 1 2 3 \r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SigBlk:=0000000000000000 SigIgn:=0000000000000000"), std::string::npos) << out;
  EXPECT_TRUE(t.exited(id));
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalShell, WithoutAFolderStartsAtHome) {
  TerminalApp t;
  const auto home = fresh_test_folder("home-");
  ScopedEnv env;
  // HOME and USERPROFILE name different folders, so the printed path tells which one was used:
  // HOME.
  env.set("HOME", home.string()).set("USERPROFILE", fresh_test_folder("profile-").string());
  const auto id = t.spawn({{"shell", fixture_shell("pwd")}, {"cwd", (home / "missing").string()}});
  EXPECT_TRUE(t.output_shows(id, home.string() + "\r\n")) << t.output(id);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalStart, FailuresAnswerAndLeaveNothing) {
  TerminalApp t;
  const auto folder = fresh_test_folder("start-");
  write_file(folder / "plain", "#!/bin/sh\n");
  // Adding the NUL as a char keeps it inside the text; in one literal, the string would end at
  // "/bin/s".
  const std::string program_with_nul = std::string("/bin/s") + '\0' + "h";
  struct Case {
    std::string shell;
    std::string answer;
  };
  const std::string in = "` in cwd `" + folder.string() + "` failed: ";
  // The "plain" file exists but lacks the execute permission, and a folder can't be executed
  // either, so both give error 13. A bare name that is found nowhere gives error 2, like a missing
  // path. The NUL is refused earlier, with an answer that names no folder.
  const Case cases[] = {
      {(folder / "missing").string(),
       "CreateProcessW `" + (folder / "missing").string() + in + "No such file or directory (os error 2)"},
      {(folder / "plain").string(),
       "CreateProcessW `" + (folder / "plain").string() + in + "Permission denied (os error 13)"},
      {folder.string(), "CreateProcessW `" + folder.string() + in + "Permission denied (os error 13)"},
      {"no-such-shell-anywhere",
       "CreateProcessW `no-such-shell-anywhere" + in + "No such file or directory (os error 2)"},
      {program_with_nul, "invalid encoding for command line argument " + program_with_nul},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(t.invoke("pty_spawn", {{"shell", c.shell}, {"cwd", folder.string()}})),
              "error: " + c.answer);
  EXPECT_EQ(t.app->states().get<TerminalState>()->lock()->next_id, 0u);
  // A child whose program could not be started has to be reaped before the answer, or it would be
  // counted here.
  EXPECT_EQ(zombie_children(), 0);
}

TEST(TerminalStart, RunningOutOfDescriptorsAnswersEachStep) {
  // Descriptors are taken in this order: the wake-up eventfd, the two sides of the terminal, the
  // start-status pipe, the process handle. A limit of 4 + free leaves `free` of them.
  struct Case {
    int free;
    std::string answer;
  };
  // With 1 or 2 free, the eventfd fits but one side of the terminal doesn't. With 3, a single
  // number is left for a pipe that needs two. With 5, everything up to the pipe fits and the
  // process handle fails.
  const Case cases[] = {{0, "IoError"},
                        {1, "failed to create psuedo console: Too many open files (os error 24)"},
                        {2, "failed to create psuedo console: Too many open files (os error 24)"},
                        {3, "failed to create a pipe"},
                        {5, "IoError"}};
  const std::string shell = fixture_shell("exec sleep 30");
  for (const auto& c : cases) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The lowered limit is set in a forked child, so the test process keeps its own descriptors
    // and counts no children of other tests.
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(report[1], 3);
      ::close_range(4, ~0U, 0);
      rlimit normal{};
      ::getrlimit(RLIMIT_NOFILE, &normal);
      rlimit lowered = normal;
      // The limit is one above the highest number allowed. The child holds exactly 0 to 3, the
      // report pipe being 3, so `free` = 2 allows 4 and 5.
      lowered.rlim_cur = static_cast<rlim_t>(4 + c.free);
      ::setrlimit(RLIMIT_NOFILE, &lowered);
      TerminalApp t;
      std::string text = text_of(t.invoke("pty_spawn", {{"shell", shell}}));
      ::setrlimit(RLIMIT_NOFILE, &normal);
      // The limit is raised again first, because reading /proc takes descriptors too.
      text += "|" + std::to_string(zombie_children());
      (void)!::write(3, text.data(), text.size());
      ::_exit(0);
    }
    ::close(report[1]);
    std::string got;
    char buffer[512];
    // read returns 0 once the last writing end is closed. The parent closed its own just above;
    // otherwise this loop would not end.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The "|0" is the child's zombie count, so each failed step also has to leave no unreaped
    // process.
    EXPECT_EQ(got, "error: " + c.answer + "|0") << c.free << " status " << status;
  }
}

TEST(TerminalWrite, EmptyDataAndAPasteEchoedWhileOtherCallsAnswer) {
  TerminalApp t;
  // Raw mode without echo makes cat's copy the only output and keeps line ends unchanged. "ready"
  // is printed after stty, so nothing is written before the mode is set.
  const auto id = t.spawn({{"shell", fixture_shell("stty raw -echo; echo ready; exec cat")}});
  ASSERT_TRUE(t.output_shows(id, "ready"));
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", id}, {"data", ""}})), "null");
  std::string paste;
  // Numbered lines make a lost, doubled or swapped piece visible in the comparison, which a run of
  // equal letters would hide.
  for (int line = 0; paste.size() < (1u << 20); ++line) paste += "line " + std::to_string(line) + "\n";
  paste.resize(1u << 20);
  const std::size_t before = t.output(id).size();
  auto written = t.start("pty_write", {{"id", id}, {"data", paste}});
  // The main thread goes on answering while the paste goes in.
  EXPECT_EQ(text_of(t.invoke("pty_resize", {{"id", id}, {"cols", 80}, {"rows", 24}})), "null");
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", 99}, {"data", "x"}})), "error: no such terminal");
  ASSERT_EQ(written.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(text_of(written.get()), "null");
  ASSERT_TRUE(eventually([&] { return t.output(id).size() >= before + paste.size(); }));
  // Compared inside EXPECT_TRUE so that a failure doesn't print two texts of 1 MiB.
  EXPECT_TRUE(t.output(id).substr(before) == paste);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalWrite, AQueuedWriteAnswersNoSuchTerminalAtTheKill) {
  TerminalApp t;
  const auto id = t.spawn({{"shell", fixture_shell("stty raw -echo; echo ready; exec sleep 30")}});
  ASSERT_TRUE(t.output_shows(id, "ready"));
  auto first = t.start("pty_write", {{"id", id}, {"data", std::string(1 << 20, 'x')}});
  // One byte would fit by itself, but it has to wait behind the first write, or the order of the
  // input would change.
  auto second = t.start("pty_write", {{"id", id}, {"data", "y"}});
  EXPECT_EQ(first.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
  // The kill has to answer the write in progress and the one behind it; a queue that was just
  // dropped would leave both callers waiting.
  for (auto* answer : {&first, &second}) {
    ASSERT_EQ(answer->wait_for(5s), std::future_status::ready);
    EXPECT_EQ(text_of(answer->get()), "error: no such terminal");
  }
}

TEST(TerminalWrite, AfterTheShellEndsResizeAnswersAndWritesGetTheError) {
  TerminalApp t;
  const auto id = t.spawn({{"shell", fixture_shell("echo bye")}});
  ASSERT_TRUE(t.exited(id));
  const auto events = t.app->emitted();
  // The exit event comes last, after the shell's remaining output, so a page can close its view on
  // it without losing text.
  EXPECT_EQ(events.back(), (std::pair<std::string, Json>{"pty-exit", {{"id", id}}}));
  EXPECT_NE(t.output(id).find("bye"), std::string::npos);
  // The ended terminal stays registered until it is killed: a resize still succeeds, and a write
  // reports the system's error instead of "no such terminal".
  EXPECT_EQ(text_of(t.invoke("pty_resize", {{"id", id}, {"cols", 5}, {"rows", 1}})), "null");
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", id}, {"data", "x"}})),
            "error: Input/output error (os error 5)");
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
  // The shell's own end has already sent the exit event; the kill must not send a second one.
  EXPECT_EQ(t.exits(id), 1);
}

TEST(TerminalResize, TheShellSeesTheNewSize) {
  TerminalApp t;
  // `read` holds the script until a line arrives, so stty runs only after the resize has been
  // answered.
  const auto id = t.spawn({{"shell", fixture_shell("echo ready; read line; stty size; sleep 30")}});
  ASSERT_TRUE(t.output_shows(id, "ready"));
  EXPECT_EQ(text_of(t.invoke("pty_resize", {{"id", id}, {"cols", 5}, {"rows", 1}})), "null");
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", id}, {"data", "\n"}})), "null");
  // Resizing follows the same minimum as starting: 5 by 1 becomes 10 by 2, printed rows first.
  EXPECT_TRUE(t.output_shows(id, "2 10\r\n")) << t.output(id);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalInput, LineEditingErasesWholeCharacters) {
  TerminalApp t;
  const auto id = t.spawn(
      {{"shell", fixture_shell("stty -a | tr ' ' '\\n' | grep -x -e iutf8 -e -iutf8 | sed 's/^/mode=/'\n"
                               "echo ready; IFS= read -r line; echo \"line=[$line]\"")}});
  ASSERT_TRUE(t.output_shows(id, "ready")) << t.output(id);
  // "é" is two bytes in UTF-8. With iutf8 set, the first erase removes both and the second removes
  // "A". Without it, the two erases would be spent on the bytes of "é", and the line would read
  // "AB".
  EXPECT_NE(t.output(id).find("mode=iutf8\r\n"), std::string::npos) << t.output(id);
  // Two erases after "Aé" leave nothing of either, so the line the program reads is "B".
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", id},
                                           {"data",
                                            "A\u00e9\x7f\x7f"
                                            "B\r"}})),
            "null");
  EXPECT_TRUE(t.output_shows(id, "line=[B]\r\n")) << t.output(id);
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalOutput, WaitsForThePagesReceipts) {
  TerminalApp t;
  t.app->hold_receipts();
  // -onlcr stops the terminal from turning "\n" into "\r\n", so the wanted text can be built from
  // plain line ends.
  const auto id = t.spawn({{"shell", fixture_shell("stty -onlcr; seq 1 100000; echo end")}});
  ASSERT_TRUE(eventually([&] { return t.app->held_receipts() == max_undelivered_data; }));
  // Gives the reader time to go past the limit if it didn't stop there; the held count and the
  // event count must both stay at max_undelivered_data.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(t.app->held_receipts(), max_undelivered_data);
  EXPECT_EQ(t.app->emitted().size(), max_undelivered_data);
  t.app->release_receipts();
  ASSERT_TRUE(t.output_shows(id, "end\n"));
  std::string want;
  for (int n = 1; n <= 100000; ++n) want += std::to_string(n) + "\n";
  // After the pause the text has to be complete and in order, so waiting for receipts delays
  // output but drops none.
  EXPECT_TRUE(t.output(id) == want + "end\n");
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
}

TEST(TerminalKill, UnknownAndSecondKillsAnswerNull) {
  TerminalApp t;
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", 7}})), "null");
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", 7}, {"data", "x"}})), "error: no such terminal");
  const auto id = t.spawn({{"shell", fixture_shell("exec sleep 30")}});
  // The second round finds the terminal already removed and still answers null, so callers may
  // repeat a kill. Writing and resizing do report the missing terminal.
  for (int round = 0; round < 2; ++round) EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", id}, {"data", "x"}})), "error: no such terminal");
  EXPECT_EQ(text_of(t.invoke("pty_resize", {{"id", id}, {"cols", 80}, {"rows", 24}})),
            "error: no such terminal");
  EXPECT_TRUE(t.exited(id));
}

TEST(TerminalKill, ExitComesAtOnceWhileAJobHoldsTheTerminal) {
  TerminalApp t;
  // The background job inherits the terminal and keeps it open after the shell is gone, so an exit
  // event that waited for the end of output would come up to 30 s late.
  const std::string shell = fixture_shell("sleep 30 & echo $! > \"$0.job\"; echo ready; wait");
  const auto id = t.spawn({{"shell", shell}});
  ASSERT_TRUE(t.output_shows(id, "ready"));
  const pid_t job = read_pid(shell + ".job");
  // With receipts held back, the exit event also has to come without waiting for the page to
  // confirm earlier output.
  t.app->hold_receipts();
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
  ASSERT_TRUE(eventually([&] { return t.exits(id) == 1; }, 1s));
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 1s);
  t.app->release_receipts();
  // The kill has to reach the job as well as the shell, well before its sleep of 30 s would end by
  // itself.
  EXPECT_TRUE(eventually([&] { return gone(job); }, 3s));
}

TEST(TerminalKill, BashJobsAndAShellIgnoringHangUpsGo) {
  TerminalApp t;
  const auto folder = fresh_test_folder("jobs-");
  const std::string job_file = (folder / "job").string();
  // An interactive bash puts each background job in a process group of its own, so signalling only
  // the shell's group would miss the sleep.
  const auto bash = t.spawn({{"shell", "/bin/bash"}, {"cwd", folder.string()}});
  EXPECT_EQ(text_of(t.invoke("pty_write", {{"id", bash}, {"data", "sleep 30 & echo $! > job\n"}})), "null");
  const pid_t bash_job = read_pid(job_file);
  // trap '' HUP makes the script ignore the hang-up that closing a terminal sends, so it goes only
  // if something stronger follows.
  const std::string stubborn = fixture_shell("trap '' HUP; echo $$ > \"$0.pid\"; while :; do sleep 1; done");
  const auto other = t.spawn({{"shell", stubborn}});
  const pid_t stubborn_pid = read_pid(stubborn + ".pid");
  for (auto id : {bash, other}) EXPECT_EQ(text_of(t.invoke("pty_kill", {{"id", id}})), "null");
  // Two seconds is far below the job's 30 s, and the loop has no end of its own, so both can only
  // have gone through the kill.
  for (pid_t pid : {bash_job, stubborn_pid}) EXPECT_TRUE(eventually([&] { return gone(pid); }, 2s)) << pid;
}

}  // namespace
}  // namespace orvik::terminal
