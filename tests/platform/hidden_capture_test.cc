/*
 * Runs small shell programs planted by FakeBin through run_hidden_capture and compares the text
 * that comes back.
 */
#include "platform/hidden_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/fake_programs.h"

namespace orvik::platform {
namespace {

using orvik::testing::FakeBin;

TEST(HiddenCapture, GivesStandardOutputOnlyDecodedLossilyWhateverTheExit) {
  FakeBin bin;
  // printf turns \377 into the byte 0xFF, which UTF-8 never uses, so U+FFFD (EF BF BD) takes its
  // place. The missing " read" shows that read got no line from standard input.
  bin.add("talker", "printf 'out \\377 %s' \"$1\"; printf 'err' >&2; read line && printf ' read'; exit 3");
  const std::vector<std::string> args = {"one arg"};
  EXPECT_EQ(run_hidden_capture("talker", args), "out \xEF\xBF\xBD one arg");
}

TEST(HiddenCapture, ProgramThatCannotStartGivesEmptyText) {
  FakeBin bin(FakeBin::PathUse::only);
  const std::vector<std::string> args = {"x"};
  EXPECT_EQ(run_hidden_capture("no-such-program", args), "");
  // The length 8 counts the NUL (3 + 1 + 4), which a plain literal would stop at.
  EXPECT_EQ(run_hidden_capture(std::string_view("bad\0name", 8), args), "");
}

TEST(HiddenCapture, RunsFromSeveralThreadsAtOnce) {
  FakeBin bin;
  bin.add("echoer", "printf '%s' \"$1\"");
  // Sized before the threads start, so each writes an element of its own and the vector never
  // moves.
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back(
        [&, i] { results[i] = run_hidden_capture("echoer", std::vector{std::to_string(i)}); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], std::to_string(i));
}

}  // namespace
}  // namespace orvik::platform
