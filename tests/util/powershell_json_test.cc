#include "util/powershell_json.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(PowershellJson, ExactlyOneValueAfterTrimmingElseEmptyArray) {
  const struct {
    std::string text;
    Json expected;
  } cases[] = {
      {"", Json::array()},
      {" \r\n\t", Json::array()},
      {"\r\n  [{\"Name\":\"a\"}]\r\n  ", Json::parse(R"([{"Name":"a"}])")},
      {"{\"Name\":\"only\"}", Json::parse(R"({"Name":"only"})")},
      {"\xC2\xA0"
       "42"
       "\xE3\x80\x80",
       42},
      {"null", nullptr},
      {"WARNING: x\n[1]", Json::array()},
      {"[1] trailing", Json::array()},
      {"1 2", Json::array()},
      {"[1,", Json::array()},
  };
  for (const auto& c : cases) EXPECT_EQ(read_powershell_json(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace orvik
