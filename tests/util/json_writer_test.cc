// The writer's text is to_json_text's text for the same value, whichever way it is written.
#include "util/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvik {
namespace {

// Runs the callback on a fresh writer and takes the finished text. finish() is called on an rvalue
// and so ends the writer's use, which is why each check builds its own.
template <class Write>
std::string written(Write write) {
  JsonWriter out;
  write(out);
  return std::move(out).finish().text();
}

// Goes through the overload that takes a whole Json, where the other checks make the calls piece
// by piece.
std::string written_value(const Json& value) {
  return written([&](JsonWriter& out) { out.value(value); });
}

// Texts that need each of the writer's cases, and bytes that are not UTF-8 in every place.
std::vector<std::string> awkward_texts() {
  // Built in a loop because the first of these 32 bytes is NUL, which would end a literal.
  std::string every_control;
  for (int c = 0; c < 0x20; ++c) every_control += static_cast<char>(c);
  // The explicit lengths count every byte: "nul\0inside" is 3 + 1 + 6 = 10, and without the 10 the
  // string would stop at the NUL.
  return {
      "",
      "plain",
      every_control + "\x7f\"\\/",
      "ünï 😀 \u2028 Фото-Été",
      std::string(3 << 20, 'x') + "\"tail\n",
      std::string("\xff\xfe bad \xc3", 8),                     // invalid bytes, a cut sequence at the end
      std::string("\xed\xa0\x80 surrogate \xf4\x90\x80\x80"),  // surrogate, past U+10FFFF
      std::string("\xc0\xaf overlong \xe0\x80\x80"),
      std::string("\xe2\x82(\xf0\x9f\x98 cut short"),
      std::string("nul\0inside", 10),
      "caf\xff.TXT",
  };
}

TEST(JsonWriter, StringsAndKeysAreWrittenAsToJsonTextWritesThem) {
  for (const std::string& text : awkward_texts()) {
    // Only the first 80 bytes go into the failure message, since one of the texts is over 3 MiB
    // long.
    const std::string shown = to_json_text(Json(text)).substr(0, 80);
    EXPECT_EQ(written([&](JsonWriter& out) { out.string(text); }), to_json_text(Json(text))) << shown;
    // The same text serves as a key too, because keys need the same escaping and replacement as
    // values.
    EXPECT_EQ(written([&](JsonWriter& out) { out.begin_object().key(text).null().end_object(); }),
              to_json_text(Json{{text, nullptr}}))
        << shown;
  }
}

TEST(JsonWriter, EveryShortByteStringIsWrittenAsNlohmannWritesIt) {
  // Lead bytes, continuation bytes at the edges of their ranges, escapes and plain bytes: mixed
  // at random, they reach every way a sequence can be cut, overlong or out of range.
  const unsigned char alphabet[] = {0x00, 0x1f, '"',  '\\', 'a',  0x7f, 0x80, 0x8f, 0x90,
                                    0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1,
                                    0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
  // The fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 random(28);
  // Both bounds are inclusive, hence the - 1; a length of 0 tries the empty string as well.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1), length(0, 12);
  for (int round = 0; round < 50'000; ++round) {
    std::string text(length(random), '\0');
    for (char& byte : text) byte = static_cast<char>(alphabet[pick(random)]);
    ASSERT_EQ(written([&](JsonWriter& out) { out.string(text); }), to_json_text(Json(text)))
        << to_json_text(Json(text));
  }
  // Runs of plain bytes with one byte to look at in every place of an eight-byte word.
  for (const char* odd : {"\"", "\\", "\n", "\x01", "\x1f", "\xc3\xa9", "\xff", "\xe2\x82"}) {
    // With 20 plain bytes around it, the odd one meets both sides of a word boundary: at 7 the two
    // bytes of "\xc3\xa9" fall into different words, and at 20 the cut "\xe2\x82" ends the text.
    for (std::size_t at = 0; at <= 20; ++at) {
      const std::string text = std::string(at, 'x') + odd + std::string(20 - at, 'y');
      ASSERT_EQ(written([&](JsonWriter& out) { out.string(text); }), to_json_text(Json(text))) << at;
    }
  }
}

TEST(JsonWriter, IntegersAreWrittenInFull) {
  using I = std::numeric_limits<std::int64_t>;
  using U = std::numeric_limits<std::uint64_t>;
  // The auto parameter keeps the argument's own type, so number() is called with each integer type
  // used below and not with one widened type.
  const auto same = [](auto number) {
    EXPECT_EQ(written([&](JsonWriter& out) { out.number(number); }), to_json_text(Json(number))) << number;
  };
  // The minimum is the hard case: its magnitude, 9223372036854775808, does not fit in a signed
  // 64-bit integer, so it can't simply be negated.
  for (std::int64_t number : {I::min(), I::min() + 1, std::int64_t{-1}, std::int64_t{0}, I::max()})
    same(number);
  for (std::uint64_t number : {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{10}, U::max()}) same(number);
  same(-7);
  same(std::numeric_limits<std::uint32_t>::max());
  same(std::numeric_limits<std::int32_t>::min());
  same(std::size_t{123456789});
}

TEST(JsonWriter, DoublesAreWrittenAsNlohmannWritesThem) {
  using D = std::numeric_limits<double>;
  // The values sit where the notation changes: 2.0 keeps its ".0", -0.0 keeps its sign, and 1e-4
  // is written 0.0001 but 1e-5 is 1e-05. Widened floats need the double's digits, so 0.1f gives
  // 0.10000000149011612.
  const double cases[] = {0.1,
                          -0.1,
                          1e300,
                          -1.5e-300,
                          0.0,
                          -0.0,
                          2.0,
                          -3.0,
                          1e15,
                          1e16,
                          123456789012345678.0,
                          1e-4,
                          1e-5,
                          0.000123,
                          5e-324,
                          D::max(),
                          D::min(),
                          static_cast<double>(0.1f),
                          static_cast<double>(33.333332f),
                          static_cast<double>(std::numeric_limits<std::uint64_t>::max())};
  for (double number : cases)
    EXPECT_EQ(written([&](JsonWriter& out) { out.number(number); }), to_json_text(Json(number))) << number;
  // JSON has no notation for these, so both sides are compared with the literal "null" and not
  // just with each other.
  for (double number : {D::quiet_NaN(), D::infinity(), -D::infinity()}) {
    EXPECT_EQ(to_json_text(Json(number)), "null");
    EXPECT_EQ(written([&](JsonWriter& out) { out.number(number); }), "null");
  }
  std::mt19937_64 random(28);
  for (int round = 0; round < 20'000; ++round) {
    // Random bits, unlike random values, spread over all exponents. About one pattern in 2048 is a
    // NaN, roughly ten in this loop, and must come out as "null" on both sides.
    const double number = std::bit_cast<double>(random());
    ASSERT_EQ(written([&](JsonWriter& out) { out.number(number); }), to_json_text(Json(number))) << number;
  }
}

TEST(JsonWriter, ContainersAndTheirSeparators) {
  EXPECT_EQ(written([](JsonWriter& out) { out.begin_array().end_array(); }), "[]");
  EXPECT_EQ(written([](JsonWriter& out) { out.begin_object().end_object(); }), "{}");
  const Json nested = {{"a", Json::array()},
                       {"b", Json::object()},
                       {"c", {1, "two", nullptr, true, false, Json::array({Json::object(), Json::array()})}},
                       {"d", {{"e", -0.5}, {"f", {{"g", "h"}}}}}};
  const std::string text = written([](JsonWriter& out) {
    // The writer keeps the order of the calls while Json sorts its keys, so the keys must be
    // written in ascending order here for the texts to match.
    out.begin_object();
    out.key("a").begin_array().end_array();
    out.key("b").begin_object().end_object();
    out.key("c").begin_array().number(1).string("two").null().boolean(true).boolean(false);
    out.begin_array().begin_object().end_object().begin_array().end_array().end_array();
    out.end_array();
    // A key given as a template argument must produce the same text as one passed at run time, so
    // both forms are mixed at neighbouring levels.
    out.key<"d">().begin_object().key<"e">().number(-0.5).key("f").begin_object().key<"g">().string("h");
    out.end_object().end_object().end_object();
  });
  EXPECT_EQ(text, to_json_text(nested));

  // A finished text can be put into another writer as a value. It is inserted as it stands, and
  // the outer writer still has to place the commas around it.
  JsonWriter inner;
  inner.begin_array().number(1).number(2).end_array();
  const JsonText part = std::move(inner).finish();
  EXPECT_EQ(written([&](JsonWriter& out) {
              out.begin_object().key("a").boolean(true).key("b").value(part).end_object();
            }),
            R"({"a":true,"b":[1,2]})");
  // Using the same part twice shows that inserting it does not use it up.
  EXPECT_EQ(written([&](JsonWriter& out) { out.begin_array().value(part).value(part).end_array(); }),
            "[[1,2],[1,2]]");
}

TEST(JsonWriter, WholeValuesAreWrittenAsToJsonTextWritesThem) {
  // The smallest integer is spelled as a subtraction because 9223372036854775808 does not fit a
  // signed literal. Binary has no JSON form of its own; nlohmann writes it as an object with
  // "bytes" and "subtype".
  std::vector<Json> values = {
      nullptr,
      true,
      0,
      -12,
      18446744073709551615u,
      -9223372036854775807 - 1,
      1.5,
      1e300,
      Json::array(),
      Json::object(),
      {{"b", {1, "two", nullptr, {{"d", 4.25}}}}, {"a\n\xff", Json::array({Json::object()})}, {"", false}},
      Json::binary({1, 2, 3}),
  };
  for (const std::string& text : awkward_texts()) values.emplace_back(text);
  for (const Json& value : values) {
    EXPECT_EQ(written_value(value), to_json_text(value)) << to_json_text(value).substr(0, 80);
    // Nesting puts each value after a key, before a comma and before a closing bracket, so a
    // separator lost or doubled after some kind of value shows up.
    EXPECT_EQ(written_value(Json{{"k", value}, {"l", {value, value}}}),
              to_json_text(Json{{"k", value}, {"l", {value, value}}}));
  }
}

}  // namespace
}  // namespace orvik
