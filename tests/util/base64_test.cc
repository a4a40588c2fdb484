#include "util/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

struct DecodeCase {
  std::string_view text;
  std::string_view bytes;
};

class Base64Decodes : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decodes, ToTheBytes) {
  auto decoded = decode_base64(GetParam().text);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(as_text(*decoded), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decodes,
    ::testing::Values(DecodeCase{"", ""}, DecodeCase{"Zg==", "f"}, DecodeCase{"Zm8=", "fo"},
                      DecodeCase{"Zm9v", "foo"}, DecodeCase{"Zm9vYmFy", "foobar"},
                      // The last group: three characters give two bytes, two give one, one gives nothing.
                      DecodeCase{"Zm9vYmE", "fooba"}, DecodeCase{"Zm9vYg", "foob"},
                      DecodeCase{"Zm9vY", "foo"},
                      // Left-over bits are dropped unchecked ("R" carries set bits past "M").
                      DecodeCase{"TR", "M"},
                      // Padding and length are not checked.
                      DecodeCase{"Zg=", "f"}, DecodeCase{"Zg", "f"},
                      // Blanks are skipped wherever they stand.
                      DecodeCase{" Zm\t9v\r\nYm Fy\n", "foobar"},
                      // The first "=" ends the text; what follows is ignored, valid or not.
                      DecodeCase{"Zg==Zm9v", "f"}, DecodeCase{"Zg=\x80-_!", "f"}, DecodeCase{"=Zm9v", ""},
                      // The standard alphabet's last two characters.
                      DecodeCase{"+/+/", "\xfb\xff\xbf"}));

TEST(Base64, EveryByteOutsideTheAlphabetBlanksAndPaddingIsRefused) {
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string_view kept = "\t\n\r =";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const auto decoded = decode_base64(std::string("Zm9v") + c + "Zm9v");
    const bool accepted =
        alphabet.find(c) != std::string_view::npos || kept.find(c) != std::string_view::npos;
    if (accepted) {
      EXPECT_TRUE(decoded) << "byte " << byte;
    } else {
      ASSERT_FALSE(decoded) << "byte " << byte;
      EXPECT_EQ(decoded.error(), "bad base64");
    }
  }
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"}};
  for (auto [bytes, text] : cases) EXPECT_EQ(encode_base64(bytes), text);

  std::string every_byte;
  for (int round = 0; round < 3; ++round)
    for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  for (std::size_t size : {every_byte.size(), every_byte.size() - 1, every_byte.size() - 2}) {
    const std::string bytes = every_byte.substr(0, size);
    const auto decoded = decode_base64(encode_base64(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(as_text(*decoded), bytes);
  }
}

}  // namespace
}  // namespace orvik
