// The answer writer gives the text to_json_text gives for every value.
#include "framework/gtk/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::framework::gtk {
namespace {

// Each value goes through both writers, so to_json_text serves as the reference and no expected
// text is spelled out here.
TEST(JsonWriter, WritesWhatToJsonTextWrites) {
  // Holds the 32 control characters from NUL up, then DEL, the double quote, the backslash and the
  // slash.
  const std::string every_control = [] {
    std::string s;
    for (int c = 0; c < 0x20; ++c) s += static_cast<char>(c);
    return s + "\x7f\"\\/";
  }();
  // The string with a NUL inside is built with its length of 10, as the literal alone would end at
  // the NUL.
  const Json values[] = {
      nullptr,
      true,
      false,
      0,
      -12,
      18446744073709551615u,
      -9223372036854775807 - 1,
      1.5,
      -1.5e-300,
      1e300,
      "",
      "plain",
      every_control,
      "ünï 😀 \u2028",
      std::string(3 << 20, 'x') + "\"tail\n",
      std::string("\xff\xfe bad \xc3", 8),                     // invalid bytes
      std::string("\xed\xa0\x80 surrogate \xf4\x90\x80\x80"),  // surrogate, past U+10FFFF
      std::string("\xc0\xaf overlong"),
      std::string("nul\0inside", 10),
      Json::array(),
      Json::object(),
      {{"b", {1, "two", nullptr, {{"d", 4.25}}}}, {"a\n\xff", Json::array({Json::object()})}, {"", false}},
  };
  // The reference text is printed on a mismatch to tell which value failed.
  for (const Json& value : values) EXPECT_EQ(write_json(value), to_json_text(value)) << to_json_text(value);
}

}  // namespace
}  // namespace orvik::framework::gtk
