/*
 * Checks the text to_json_text gives for both JSON types: plain objects come out with sorted keys,
 * ordered ones in insertion order, and bytes that are not UTF-8 become U+FFFD instead of raising
 * an exception.
 */
#include "util/json.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(Json, ObjectKeysAreWrittenInAscendingByteOrder) {
  Json value;
  value["b"] = 1;
  value["\xc3\xa9"] = 2;
  value["a"] = Json{{"z", 1}, {"Z", 2}};
  value["B"] = 3;
  EXPECT_EQ(to_json_text(value), R"({"B":3,"a":{"Z":2,"z":1},"b":1,"é":2})");
}

TEST(Json, OrderedObjectsKeepTheirFieldOrder) {
  OrderedJson record;
  record["v"] = 1;
  record["user_id"] = "u";
  record["refresh_token"] = "t";
  record["updated_at"] = 5;
  EXPECT_EQ(to_json_text(record), R"({"v":1,"user_id":"u","refresh_token":"t","updated_at":5})");
}

TEST(Json, TextThatIsNotUtf8IsReplacedNotThrown) {
  // The surrogate's three bytes are three invalid sequences, as in our own UTF-8 decoding.
  Json value{{"k\xff", "a\xc3(b\xed\xa0\x80"}};
  std::string text;
  ASSERT_NO_THROW(text = to_json_text(value));
  // The byte that breaks a cut sequence is kept: "\xc3(" gives one U+FFFD and then "(".
  EXPECT_EQ(text, "{\"k\xef\xbf\xbd\":\"a\xef\xbf\xbd(b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}");
  OrderedJson ordered{{"k", "\x80"}};
  ASSERT_NO_THROW(text = to_json_text(ordered));
  EXPECT_EQ(text, "{\"k\":\"\xef\xbf\xbd\"}");
}

}  // namespace
}  // namespace orvik
