// The shared record's rules and its two JSON forms, read strictly.
#include "shared_signin/shared_record.h"

#include <gtest/gtest.h>

#include "shared_signin/clock.h"

namespace orvik::shared_signin {
namespace {

// Exactly 16 characters, the shortest length accepted for a token.
const std::string token16 = "abcdefghij012345";
// Also 16 characters, with each punctuation mark that the tests expect a token to allow.
const std::string token_all = "AZaz09+-./=_~tok";

TEST(SharedRecord, CreateChecksBothTexts) {
  struct Case {
    std::string user_id, refresh_token;
    bool valid;
  };
  // The lengths sit on both sides of each limit: 64 and 65 for the id, 15 and 16 as well as 4096
  // and 4097 for the token. The last four tokens are 16 long, so they fail for one character
  // alone: a percent sign, a space at either end, or a NUL. Spaces are refused, not trimmed.
  const Case cases[] = {
      {std::string(64, 'u'), token16, true},
      {std::string(65, 'u'), token16, false},
      {"", token16, false},
      {"a.b", token16, false},
      {"a b", token16, false},
      {"Az09-_", token16, true},
      {"ü", token16, false},
      {"u1", std::string(15, 't'), false},
      {"u1", std::string(16, 't'), true},
      {"u1", std::string(4096, 't'), true},
      {"u1", std::string(4097, 't'), false},
      {"u1", token_all, true},
      {"u1", "abcdefghij01234%", false},
      {"u1", "abcdefghij01234 ", false},
      {"u1", " abcdefghij01234", false},
      {"u1", std::string("abcdefghij01234\0", 16), false},
  };
  for (const Case& c : cases) {
    std::int64_t before = now_ms();
    auto record = SharedRecord::create(c.user_id, c.refresh_token);
    ASSERT_EQ(record.has_value(), c.valid) << c.user_id << " / " << c.refresh_token;
    if (!record) continue;
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, c.user_id);
    EXPECT_EQ(record->refresh_token, c.refresh_token);
    // The record takes its time from the clock itself, so the value can only be held between a
    // reading before the call and one after it.
    EXPECT_GE(record->updated_at, before);
    EXPECT_LE(record->updated_at, now_ms());
  }
}

TEST(SharedRecord, WrittenTextIsCompactInFieldOrder) {
  // Filled in directly instead of through `create`, which would put the current time into
  // `updated_at` and make the text unpredictable.
  SharedRecord record{.v = 1, .user_id = "u1", .refresh_token = "ab/cd+ef=gh~ij.kl", .updated_at = 5};
  EXPECT_EQ(record.to_json(), R"({"v":1,"user_id":"u1","refresh_token":"ab/cd+ef=gh~ij.kl","updated_at":5})");
  // The lowest 64-bit value is written as a subtraction because 9223372036854775808 doesn't fit a
  // signed 64-bit type, and the minus sign isn't part of the literal.
  record.updated_at = -9223372036854775807 - 1;
  EXPECT_EQ(
      record.to_json(),
      R"({"v":1,"user_id":"u1","refresh_token":"ab/cd+ef=gh~ij.kl","updated_at":-9223372036854775808})");
}

TEST(SharedRecord, WrittenTextReadsBack) {
  auto record = SharedRecord::create("user-1", token_all);
  ASSERT_TRUE(record);
  auto read = SharedRecord::from_json(record->to_json());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->user_id, record->user_id);
  EXPECT_EQ(read->refresh_token, record->refresh_token);
  EXPECT_EQ(read->updated_at, record->updated_at);
}

// In the object form the order of names is free, unknown names are skipped and a missing
// `updated_at` reads as 0. A name repeated at the top level rejects the text, even with equal
// values or an unknown name; inside a skipped value it does no harm, as in `{"v":2,"v":3}`. The
// array form goes by position and takes three or four items.
TEST(SharedRecord, ReadingAcceptsBothFormsStrictly) {
  const std::string t = token16;
  struct Case {
    // A std::string with explicit lengths in the NUL cases, so that bytes after a NUL stay part of
    // the input.
    std::string text;
    std::optional<std::int64_t> updated_at;  // none: no record
  };
  // Numbers must be written as plain integers: `5.0`, `5e0` and `1E2` are refused although their
  // values are whole, and one step past either end of the 64-bit range is refused, not clamped.
  // Version 257 would turn into 1 if it were cut to eight bits, so the check needs the full value.
  // Around the text, space, tab, CR and LF are accepted, but a form feed or a byte order mark is
  // not.
  const Case cases[] = {
      // Object form.
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5})", 5},
      {R"({"refresh_token":")" + t + R"(","extra":[1,{"v":2,"v":3}],"user_id":"u1","v":1})", 0},
      {" \t\r\n{\"v\":1,\"user_id\":\"u1\",\"refresh_token\":\"" + t + "\"}\n ", 0},
      {R"({"v":1,"user_id":"\u0075\u0031","refresh_token":")" + t + R"("})", 0},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-3})", -3},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775807})",
       9223372036854775807},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775808})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-9223372036854775809})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5.0})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5e0})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":"5"})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":null})", {}},
      {R"({"v":1e0,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":1.0,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":2,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":257,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":-1,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":"1","user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":true,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":1,"v":1,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":2,"user_id":"u1","refresh_token":")" + t + R"(","v":1})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","x":1,"x":2})", {}},
      {R"({"v":1,"user_id":"u1"})", {}},
      {R"({"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":1,"user_id":7,"refresh_token":")" + t + R"("})", {}},
      {R"({"v":1,"user_id":["u1"],"refresh_token":")" + t + R"("})", {}},
      {R"({"v":1,"user_id":"u.1","refresh_token":")" + t + R"("})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":"short"})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("} x)", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("}{})", {}},
      {R"(x{"v":1,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {"\xEF\xBB\xBF{\"v\":1,\"user_id\":\"u1\",\"refresh_token\":\"" + t + "\"}", {}},
      {"\f{\"v\":1,\"user_id\":\"u1\",\"refresh_token\":\"" + t + "\"}", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(",})", {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(" /* c */})", {}},
      // Array form.
      {R"([1,"u1",")" + t + R"("])", 0},
      {R"([1,"u1",")" + t + R"(",42])", 42},
      {R"([1,"u1"])", {}},
      {R"([1,"u1",")" + t + R"(",42,0])", {}},
      {R"([1,"u1",")" + t + R"(",4.2])", {}},
      {R"([1,"u1",")" + t + R"(",1E2])", {}},
      {R"([1,"u1",")" + t + R"(",null])", {}},
      {R"([2,"u1",")" + t + R"("])", {}},
      {R"(["u1",1,")" + t + R"("])", {}},
      {R"([1,"u1",[")" + t + R"("]])", {}},
      {R"([1,"u1",")" + t + R"("] 1)", {}},
      // Neither form.
      {"", {}},
      {"null", {}},
      {"1", {}},
      {R"("u1")", {}},
      {"[]", {}},
      {"{}", {}},
      {"{\"v\":1,\"user_id\":\"u\xff\",\"refresh_token\":\"" + t + "\"}", {}},
      // A NUL is text like any other: it ends nothing early.
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("})" + std::string("\0 anything", 10), {}},
      {R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("})" + std::string(1, '\0'), {}},
      {std::string(1, '\0') + R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("})", {}},
      {R"([1,"u1",")" + t + R"("])" + std::string("\0]", 2), {}},
  };
  for (const Case& c : cases) {
    auto record = SharedRecord::from_json(c.text);
    // Compares just whether there is a record, so a refused case ends at the `continue` below and
    // the field checks run for accepted ones.
    ASSERT_EQ(record.has_value(), c.updated_at.has_value()) << c.text;
    if (!record) continue;
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, "u1");
    EXPECT_EQ(record->refresh_token, t);
    EXPECT_EQ(record->updated_at, *c.updated_at) << c.text;
  }
}

}  // namespace
}  // namespace orvik::shared_signin
