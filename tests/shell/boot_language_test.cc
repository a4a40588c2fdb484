#include "main/boot_language.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

using orvik::testing::FakeBin;

const BootLanguageIdentity work_identity{"Orvik-work", "io.orvik.desktop.work", std::nullopt};

std::string reg_answer(const std::string& value) {
  return "\r\nHKEY_CURRENT_USER\\Software\\orvik\\Orvik-work\r\n    Installer Language    REG_SZ    " +
         value + "\r\n\r\n";
}

// A fake `reg` that records its call and prints the content of the file named after the key's
// candidate segment ("publisher" or "orvik"), when there is one.
class BootLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.record(
        "reg",
        "case \"$2\" in *Publisher*) f=publisher;; *) f=orvik;; esac\n"
        "[ -f \"" +
            fakes.dir().string() + "/$f.out\" ] && cat \"" + fakes.dir().string() +
            "/$f.out\"\n"
            "echo 'ERROR: The system was unable to find the specified registry key or value. 1033' >&2\n"
            "exit 1");
  }
  void answer(const std::string& candidate, const std::string& text) {
    std::ofstream(fakes.dir() / (candidate + ".out"), std::ios::binary) << text;
  }
  FakeBin fakes{FakeBin::PathUse::only};
};

TEST_F(BootLanguage, ReadsTheOneKeyOfThisEdition) {
  answer("orvik", reg_answer("1065"));
  EXPECT_EQ(read_boot_language(work_identity), "fa");
  auto calls = fakes.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"reg", "query", "HKCU\\Software\\orvik\\Orvik-work", "/v",
                                                "Installer Language"}));
}

TEST_F(BootLanguage, AnswerTable) {
  const struct {
    std::string output;
    std::string language;
  } cases[] = {
      {reg_answer("1065"), "fa"},  // 0x429
      {reg_answer("1033"), "en"},  // 0x409
      {reg_answer("1025"), "ar"},  // 0x401
      {reg_answer("+1033"), "en"},
      {reg_answer("41"), "fa"},          // 0x29 with no sub-language
      {reg_answer("4294966313"), "fa"},  // 0xFFFFFC29: only the low 10 bits count
      {reg_answer("1036"), ""},          // 0x40C: a language of its own, not a boot language
      {reg_answer("0"), ""},
      {"1065", "fa"},
      {"1065\n\n  \t", "fa"},
      {"1065\xC2\xA0", "fa"},  // no-break space is white space too
      {"x 1065", "fa"},
      {"1065 x", ""},
      {"", ""},
      {reg_answer("-1033"), ""},
      {reg_answer("0x409"), ""},
      {reg_answer("4294967296"), ""},
      {reg_answer("++1033"), ""},
      {reg_answer("+"), ""},
      {reg_answer("1033.0"), ""},
      {reg_answer("\xFF"
                  "1033"),
       ""},
  };
  for (const auto& c : cases) {
    answer("orvik", c.output);
    EXPECT_EQ(read_boot_language(work_identity), c.language) << c.output;
  }
}

TEST_F(BootLanguage, ANumberEndsTheSearchAndAnythingElseTriesTheNextCandidate) {
  const BootLanguageIdentity with_publisher{"Orvik-work", "io.orvik.desktop.work", "Publisher Ltd"};
  const struct {
    std::string publisher_output;
    std::string orvik_output;
    std::string language;
    std::size_t runs;
  } cases[] = {
      {reg_answer("1065"), reg_answer("1033"), "fa", 1},
      {reg_answer("1036"), reg_answer("1033"), "", 1},
      {"", reg_answer("1033"), "en", 2},
      {reg_answer("-1"), reg_answer("1025"), "ar", 2},
      {"", "", "", 2},
  };
  for (const auto& c : cases) {
    answer("publisher", c.publisher_output);
    answer("orvik", c.orvik_output);
    auto before = fakes.calls().size();
    EXPECT_EQ(read_boot_language(with_publisher), c.language) << c.publisher_output;
    auto calls = fakes.calls();
    ASSERT_EQ(calls.size() - before, c.runs);
    EXPECT_EQ(calls[before][2], "HKCU\\Software\\Publisher Ltd\\Orvik-work");
  }
}

TEST_F(BootLanguage, NoCandidateRunsNothing) {
  answer("orvik", reg_answer("1065"));
  EXPECT_EQ(read_boot_language({"Orvik-work", "nodots", std::nullopt}), "");
  EXPECT_TRUE(fakes.calls().empty());
}

TEST_F(BootLanguage, EmptyProductNameLeavesTheLastSegmentEmpty) {
  answer("orvik", reg_answer("1025"));
  EXPECT_EQ(read_boot_language({"", "io.orvik.desktop.work", std::nullopt}), "ar");
  EXPECT_EQ(fakes.calls().at(0)[2], "HKCU\\Software\\orvik\\");
}

TEST(BootLanguageWithoutReg, IsEmpty) {
  FakeBin fakes{FakeBin::PathUse::only};  // PATH holds no reg at all
  EXPECT_EQ(read_boot_language(work_identity), "");
}

TEST(BootLanguageCandidates, PublisherFirstThenSecondSegment) {
  EXPECT_EQ(boot_language_key_candidates({"P", "io.orvik.desktop.work", "Pub"}),
            (std::vector<std::string>{"Pub", "orvik"}));
  EXPECT_EQ(boot_language_key_candidates({"P", "io.orvik", std::nullopt}),
            (std::vector<std::string>{"orvik"}));
  EXPECT_TRUE(boot_language_key_candidates({"P", "io", std::nullopt}).empty());
}

}  // namespace
}  // namespace orvik::shell
