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

TEST(FirstChars, CutsOnlyBetweenCharacters) {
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
  for (const auto& c : cases) EXPECT_EQ(first_chars(c.text, c.count), c.kept) << c.text << " " << c.count;
}

}  // namespace
}  // namespace orvik
