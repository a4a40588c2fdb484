#include "util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  std::string bytes;
  std::string text;  // after decoding with replacement
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, ReplacesEachMaximalInvalidSequenceOnce) {
  const auto& [bytes, text] = GetParam();
  EXPECT_EQ(decode_utf8_lossy(bytes), text);
  EXPECT_EQ(is_valid_utf8(bytes), bytes == text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(Utf8Case{"", ""}, Utf8Case{"plain", "plain"}, Utf8Case{"a\0b"s, "a\0b"s},
                      Utf8Case{"\u00e9\u20ac\U0001F4E1", "\u00e9\u20ac\U0001F4E1"},
                      Utf8Case{"a\xff"
                               "b",
                               "a\uFFFDb"},
                      // A sequence cut short counts once, however much of it is there.
                      Utf8Case{"\xe2\x82", "\uFFFD"},
                      Utf8Case{"\xf0\x9f\x93"
                               "x",
                               "\uFFFDx"},
                      Utf8Case{"\xe2\x82\xe2\x82\xac", "\uFFFD\u20ac"},
                      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
                      Utf8Case{"\xc0\xaf", "\uFFFD\uFFFD"}, Utf8Case{"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xf4\x8f\xbf\xbf", "\U0010FFFF"}, Utf8Case{"\x80\xbf", "\uFFFD\uFFFD"}));

struct TrimCase {
  std::string text;
  std::string trimmed;
};

class Trimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trimming, DropsWhiteSpaceAtBothEndsOnly) { EXPECT_EQ(trim(GetParam().text), GetParam().trimmed); }

INSTANTIATE_TEST_SUITE_P(Cases, Trimming,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{" \t\r\n\v\f", ""},
                                           TrimCase{"  0  ", "0"}, TrimCase{"[1, 2]\r\n", "[1, 2]"},
                                           TrimCase{"a b\tc", "a b\tc"},
                                           TrimCase{"\u00a0\u3000x\u2003\u0085", "x"},
                                           // Neither a zero-width space nor a stray byte is white space.
                                           TrimCase{"\u200bx\u200b", "\u200bx\u200b"},
                                           TrimCase{"\xa0x\xa0", "\xa0x\xa0"}));

TEST(WhiteSpace, SplitsAtRunsOfUnicodeBlanks) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_white_space("  a\t\tb\xc2\xa0"
                              "c\xe3\x80\x80 "),
            (Pieces{"a", "b", "c"}));
  EXPECT_EQ(split_white_space(" \n "), Pieces{});
  EXPECT_EQ(split_white_space("\xff x"), (Pieces{"\xff", "x"}));
  EXPECT_EQ(first_code_points("\xc3\xa9t\xc3\xa9", 2), "\xc3\xa9t");
  EXPECT_EQ(first_code_points("ab", 5), "ab");
}

TEST(UnicodeLowercase, MapsEachCharacterWithNoLocaleOrContext) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ORVIK Report.PDF", "orvik report.pdf"},
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x83"},  // ΟΔΟΣ: no final sigma
      {"\xc4\xb0", "i\xcc\x87"},                                                 // İ: its full mapping
      {"I", "i"},                                                                // never the dotless ı
      {"\xc3\x84\xc3\x96", "\xc3\xa4\xc3\xb6"},
      {"a\xff"
       "B\xc3",
       "a\xff"
       "b\xc3"},  // bytes that are not UTF-8 stay
  };
  for (auto [text, lowered] : cases) EXPECT_EQ(unicode_lowercase(text), lowered) << text;
}

TEST(FirstCodePoints, CutsOnlyBetweenCharacters) {
  const struct {
    std::string text;
    std::size_t count;
    std::string kept;
  } cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 5, "abc"},
      {"اورویک", 2, "او"},  // two bytes a letter
      {"a📡b", 2, "a📡"},     // four bytes
      {"\xf0\x9f\x93"
       "b",
       1, "\xf0\x9f\x93"},  // a truncated sequence is one character
      {"x\x80y", 2, "x\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(first_code_points(c.text, c.count), c.kept) << c.text << " " << c.count;
}

}  // namespace
}  // namespace orvik
