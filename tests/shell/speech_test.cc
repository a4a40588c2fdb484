/*
 * Tests speech output from the rate and argument helpers up to the tts commands. The helpers are
 * called directly; the commands run against recording fakes of `which` and `spd-say`, and the
 * tests compare the command lines these were given. Speaking goes on in the background after the
 * command has answered, so a test waits for a number of calls before it looks at them. One log
 * holds the calls of both programs.
 */
#include "main/speech.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell_app.h"
#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

using orvik::testing::FakeBin;
using orvik::testing::PlantedPrograms;
using orvik::testing::ScopedEnv;
using testing::ShellApp;
using Calls = std::vector<std::vector<std::string>>;

TEST(SpeechRate, SinglePrecisionRounding) {
  // The argument is the distance from normal speed in percent, rounded and held between -90 and
  // 100. So 1.234 gives 23.4 and "23", 0.125 gives -87.5 and "-88", and 3 gives 200, which is held
  // at "100". In single precision 1.005 lies slightly below its decimal value, so it gives just
  // under 0.5 and "0". Even 1e300, which single precision cannot hold, ends at the limit.
  const struct {
    double rate;
    const char* argument;
  } cases[] = {{1, "0"},       {0.5, "-50"},   {1.5, "50"},     {1.234, "23"}, {1.235, "24"}, {2, "100"},
               {3, "100"},     {0.1, "-90"},   {0, "-90"},      {-5, "-90"},   {0.995, "0"},  {1.005, "0"},
               {0.105, "-90"}, {1e300, "100"}, {-1e300, "-90"}, {0.125, "-88"}};
  // 0.995 is -0.5000000000000004 away in double precision and would give "-1".
  for (const auto& c : cases) EXPECT_EQ(speech_rate_argument(c.rate), c.argument) << c.rate;
}

TEST(SpeechArguments, LanguagePartAndTheTextAfterTheEndOfOptions) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(speak_arguments("hi", "fa-IR", 1), (Args{"-r", "0", "-l", "fa", "--", "hi"}));
  EXPECT_EQ(speak_arguments("hi", "en_US", 1), (Args{"-r", "0", "-l", "en", "--", "hi"}));
  EXPECT_EQ(speak_arguments("hi", "de", 1), (Args{"-r", "0", "-l", "de", "--", "hi"}));
  // An empty language still passes `-l` with an empty value, while a missing one, further down,
  // leaves the option out. "-x" starts with the separator, so its language part is empty too.
  EXPECT_EQ(speak_arguments("hi", "", 1), (Args{"-r", "0", "-l", "", "--", "hi"}));
  EXPECT_EQ(speak_arguments("hi", "-x", 1), (Args{"-r", "0", "-l", "", "--", "hi"}));
  EXPECT_EQ(speak_arguments("hi", "zh_Hant-TW", 1), (Args{"-r", "0", "-l", "zh", "--", "hi"}));
  EXPECT_EQ(speak_arguments("hi", std::nullopt, 0.5), (Args{"-r", "-50", "--", "hi"}));
  // The text is the same as the cancel option. Behind "--" it is spoken rather than obeyed.
  EXPECT_EQ(speak_arguments("-C", std::nullopt, 1), (Args{"-r", "0", "--", "-C"}));
  // The length is given so that both NULs are part of the text. They become spaces, since a
  // process argument ends at its first NUL.
  EXPECT_EQ(speak_arguments(std::string("a\0b\0", 4), std::nullopt, 1), (Args{"-r", "0", "--", "a b "}));
}

// Speech against recording fakes of "which" and "spd-say".
class Speech : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.record("spd-say");
    speech_installed(true);
  }
  // Recording the same name again switches the answer, which tests use midway.
  void speech_installed(bool installed) { fakes.record("which", installed ? "exit 0" : "exit 1"); }
  // The calls of the speech program, waiting for `count` of them.
  Calls speech_calls(std::size_t count) {
    Calls speech;
    // The wait counts calls of both programs, so the lookups logged so far are added to the wanted
    // number. After one speak with one lookup logged, waiting for two speech calls means waiting
    // for three in all.
    for (auto& call : fakes.wait_for_calls(count + which_calls())) {
      if (call[0] == "spd-say") speech.push_back(call);
    }
    return speech;
  }
  std::size_t which_calls() {
    std::size_t n = 0;
    for (auto& call : fakes.calls()) n += call[0] == "which";
    return n;
  }
  Result<Json> speak(Json body) { return shell.invoke("tts_speak", std::move(body)); }

  // Declared before `shell`, so the fakes are built first and outlive the application.
  FakeBin fakes{FakeBin::PathUse::only};
  ShellApp shell;
};

TEST_F(Speech, SpeakCancelsThenSpeaksInTheBackground) {
  EXPECT_EQ(speak({{"text", "salam"}, {"lang", "fa-IR"}, {"rate", 1.5}}), Json(nullptr));
  // The cancel comes first, so speech still running is stopped before the new text begins.
  EXPECT_EQ(speech_calls(2), (Calls{{"spd-say", "-C"}, {"spd-say", "-r", "50", "-l", "fa", "--", "salam"}}));
  EXPECT_EQ(fakes.calls()[0], (std::vector<std::string>{"which", "spd-say"}));
}

TEST_F(Speech, ArgumentsTable) {
  const struct {
    Json body;
    std::vector<std::string> speak;
  } cases[] = {
      {{{"text", "a"}}, {"spd-say", "-r", "0", "--", "a"}},
      {{{"text", "a"}, {"rate", nullptr}, {"lang", nullptr}}, {"spd-say", "-r", "0", "--", "a"}},
      {{{"text", "a"}, {"rate", 3}}, {"spd-say", "-r", "100", "--", "a"}},
      {{{"text", "a"}, {"rate", -5}}, {"spd-say", "-r", "-90", "--", "a"}},
      {{{"text", "a"}, {"rate", 1.235}}, {"spd-say", "-r", "24", "--", "a"}},
      {{{"text", "a"}, {"lang", "en_US"}}, {"spd-say", "-r", "0", "-l", "en", "--", "a"}},
      {{{"text", "a"}, {"lang", ""}}, {"spd-say", "-r", "0", "-l", "", "--", "a"}},
      {{{"text", "-h --help"}}, {"spd-say", "-r", "0", "--", "-h --help"}},
      {{{"text", "  padded  "}}, {"spd-say", "-r", "0", "--", "  padded  "}},
      {{{"text", std::string("x\0y", 3)}}, {"spd-say", "-r", "0", "--", "x y"}},
  };
  // The log is not cleared between rows, and each row adds a cancel and a speak. The third row
  // therefore waits for 6 speech calls and reads those at index 4 and 5.
  std::size_t seen = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(speak(c.body), Json(nullptr)) << c.body;
    seen += 2;
    auto calls = speech_calls(seen);
    // Must stop the test on a mismatch, because the next lines index by `seen`.
    ASSERT_EQ(calls.size(), seen);
    EXPECT_EQ(calls[seen - 2], (std::vector<std::string>{"spd-say", "-C"}));
    EXPECT_EQ(calls[seen - 1], c.speak) << c.body;
  }
}

TEST_F(Speech, TextIsCutAt400CodePoints) {
  std::string thousand(1000, 'a');
  std::string persian;
  // Each of these letters takes two bytes in UTF-8, so the text is 800 bytes long. A cut that
  // counted bytes would keep only half of it.
  for (int i = 0; i < 400; ++i) persian += "س";
  ASSERT_EQ(speak({{"text", thousand}}), Json(nullptr));
  ASSERT_EQ(speak({{"text", persian}}), Json(nullptr));
  // The extra letter is the 401st code point, so what is spoken equals the text without it.
  ASSERT_EQ(speak({{"text", persian + "ب"}}), Json(nullptr));
  auto calls = speech_calls(6);
  ASSERT_EQ(calls.size(), 6u);
  // Odd positions hold the spoken texts; the even ones are the cancels before them.
  EXPECT_EQ(calls[1].back(), std::string(400, 'a'));
  EXPECT_EQ(calls[3].back(), persian);
  EXPECT_EQ(calls[5].back(), persian);
}

TEST_F(Speech, BlankTextStartsNothing) {
  // The no-break space and the ideographic space count as blank as well, not only ASCII white
  // space.
  for (const char* blank : {"", "   ", "\t\n\u00a0\u3000"}) {
    EXPECT_EQ(speak({{"text", blank}}), Json(nullptr)) << blank;
  }
  // Blank after the cut: 400 spaces and then a word.
  EXPECT_EQ(speak({{"text", std::string(400, ' ') + "late"}}), Json(nullptr));
  // With zero, the wait asks for no speech call beyond the lookups already logged.
  EXPECT_TRUE(speech_calls(0).empty());
}

TEST_F(Speech, WithoutTheProgramSpeakRefusesAndStopDoesNothing) {
  speech_installed(false);
  EXPECT_EQ(speak({{"text", "hello"}}), Result<Json>(fail("no tts backend")));
  // Blank text is refused here too, so the program is looked up before the text is judged.
  EXPECT_EQ(speak({{"text", ""}}), Result<Json>(fail("no tts backend")));
  EXPECT_EQ(shell.invoke("tts_stop"), Json(nullptr));
  EXPECT_EQ(shell.invoke("tts_available"), Json(false));
  EXPECT_TRUE(speech_calls(0).empty());
}

TEST_F(Speech, StopCancels) {
  EXPECT_EQ(shell.invoke("tts_stop"), Json(nullptr));
  EXPECT_EQ(speech_calls(1), (Calls{{"spd-say", "-C"}}));
}

TEST_F(Speech, AvailableKeepsItsFirstAnswerWhileSpeakLooksAgain) {
  speech_installed(false);
  EXPECT_EQ(shell.invoke("tts_available"), Json(false));
  speech_installed(true);
  // The program can be found by now, but the first answer is repeated. The speak that follows
  // succeeds because it does its own lookup.
  EXPECT_EQ(shell.invoke("tts_available"), Json(false));
  EXPECT_EQ(speak({{"text", "now"}}), Json(nullptr));
  EXPECT_EQ(speech_calls(2).size(), 2u);

  ShellApp other;  // a fresh process's first answer
  EXPECT_EQ(other.invoke("tts_available"), Json(true));
  speech_installed(false);
  // The remembered answer holds in the other direction as well: it stays true after the program
  // has gone.
  EXPECT_EQ(other.invoke("tts_available"), Json(true));
  EXPECT_EQ(other.invoke("tts_speak", {{"text", "x"}}), Result<Json>(fail("no tts backend")));
}

TEST_F(Speech, ASpeechProgramThatCannotStartIsTheSystemsMessage) {
  // The fake `which` still reports success, so the lookup passes and the failure comes from
  // starting the program.
  fakes.remove("spd-say");
  auto answer = speak({{"text", "hello"}});
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("os error"), std::string::npos) << answer.error();
}

TEST_F(Speech, BadArgumentsStartNoProcess) {
  // A missing or wrongly typed value is an error, whereas null for `rate` or `lang` counts as not
  // given, as the arguments table above shows.
  const struct {
    Json body;
    const char* error;
  } cases[] = {
      {Json::object(),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key text"},
      {{{"text", 5}},
       "invalid args `text` for command `tts_speak`: invalid type: integer `5`, expected a string"},
      {{{"text", "a"}, {"rate", "fast"}},
       "invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", expected f64"},
      {{{"text", "a"}, {"lang", 1}},
       "invalid args `lang` for command `tts_speak`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(speak(c.body), Result<Json>(fail(c.error))) << c.body;
  EXPECT_TRUE(fakes.calls().empty()) << "not even the lookup runs";
}

TEST(SpeechLookup, ASpeechProgramOnlyWhereThePathIsNotAbsoluteIsNotThere) {
  // The system's own "which", which takes an empty PATH entry for the current folder.
  FakeBin bin{FakeBin::PathUse::only};
  std::filesystem::create_symlink("/usr/bin/which", bin.dir() / "which");
  PlantedPrograms planted("spd-say");
  // The path has three entries: an absolute folder where this test puts no spd-say, a relative
  // one, and the empty one after the last colon. A speech program could only be found through the
  // last two, and that must not count.
  ScopedEnv path("PATH", bin.dir().string() + ":relative:");
  ShellApp shell;
  EXPECT_EQ(shell.invoke("tts_available"), Json(false));
  EXPECT_EQ(shell.invoke("tts_speak", {{"text", "hello"}}), Result<Json>(fail("no tts backend")));
  EXPECT_EQ(shell.invoke("tts_stop"), Json(nullptr));
  EXPECT_FALSE(planted.any_started());
}

}  // namespace
}  // namespace orvik::shell
