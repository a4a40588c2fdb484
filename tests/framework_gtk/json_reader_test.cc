// The call reader gives the value nlohmann gives for every valid text and refuses what nlohmann
// refuses.
#include "framework/gtk/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::framework::gtk {
namespace {

TEST(JsonReader, ReadsWhatNlohmannReads) {
  const std::string long_run(5000, 'x');
  // The long integers sit on both sides of the 64-bit limits: 18446744073709551615 is the largest
  // unsigned value, and nlohmann reads the next one as floating point.
  const char* const texts[] = {
      "null",
      "true",
      "false",
      " [ ] ",
      "{}",
      "0",
      "-0",
      "12",
      "-12",
      "1.5",
      "-1.5e-3",
      "1E+2",
      "2e400x",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "1e-400",
      R"("")",
      R"("plain ascii that runs past eight bytes")",
      R"("ünï ☃ 😀 mixed with ascii runs")",
      R"("esc \" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u2603 \ud83d\ude00")",
      R"({"b":1,"a":[1,{"c":null}],"b":2})",
      R"([1,"two",{"three":[true,false,null]}])",
      R"({"data":")"
      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\n\"}"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // With false as the third argument a bad text yields a discarded value instead of an
    // exception, so invalid texts such as 2e400x can be in this list.
    Json expected = Json::parse(text, nullptr, false);
    auto read = read_json(text);
    if (expected.is_discarded()) {
      EXPECT_FALSE(read);
    } else {
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, expected);
      // nlohmann compares numbers across types, so 12 equals 12.0 and only this check notices an
      // integer read as floating point.
      EXPECT_EQ(read->type(), expected.type());
    }
  }
  const std::string big = "[\"" + long_run + "é" + long_run + "\"]";
  EXPECT_EQ(read_json(big), Json::parse(big));
}

TEST(JsonReader, RefusesWhatIsNotOneJsonValue) {
  // 0xC3 opens a two-byte sequence that 0x28 cannot continue; 0xC0 0xAF spells a slash in more
  // bytes than it needs.
  const std::string invalid_utf8 = "\"\xC3\x28\"", overlong = "\"\xC0\xAF\"", raw_control = "\"a\nb\"";
  const std::string texts[] = {"",          "nul", "[1,]",  "{\"a\" 1}", "{\"a\":1,}", "01",     "1.",
                               ".5",        "-",   "1e",    "+1",        "[1 2]",      "\"abc",  "\"\\x\"",
                               "\"\\u12\"", "1 2", "{1:2}", "1e400",     invalid_utf8, overlong, raw_control};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Json::parse(text, nullptr, false).is_discarded());
    EXPECT_FALSE(read_json(text));
  }
}

TEST(JsonReader, LoneSurrogatesBecomeTheReplacementCharacter) {
  // The values are written out because nlohmann refuses lone surrogates. The last "A" is a
  // separate literal, since directly after \xBD it would be read as another hex digit.
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\udc00x")", "\xEF\xBF\xBDx"},
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_json(c.text), Json(c.value)) << c.text;
}

TEST(JsonReader, RefusesNestingDeeperThanTheLimit) {
  // A depth of 2 gives [[]]; the limit itself is still accepted.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(read_json(nested(max_json_depth)));
  EXPECT_FALSE(read_json(nested(max_json_depth + 1)));
}

}  // namespace
}  // namespace orvik::framework::gtk
