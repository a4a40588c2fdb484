// Compiles the executable's resource script with the mingw-w64 resource compiler and reads the
// compiled resources back.
#include <gtest/gtest.h>
#include <orvik/build_settings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/fake_programs.h"

namespace {

using orvik::testing::IfMissing;
using orvik::testing::read_file;

// Reads size bytes, at most 4, with the lowest first: 0B 00 09 00 gives 0x0009000B, the form in
// which the version numbers are compared below.
std::uint32_t le(std::string_view b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(b[at + i]);
  return value;
}

// Rounds up to a multiple of 4 and leaves multiples alone: 38 becomes 40, and 40 stays.
std::size_t align4(std::size_t at) { return (at + 3) & ~std::size_t(3); }

// A UTF-16 string ending in a zero, read as ASCII (every key and value here is ASCII).
std::string utf16_at(std::string_view b, std::size_t& at) {
  std::string text;
  for (; le(b, at, 2) != 0; at += 2) text += static_cast<char>(le(b, at, 2));
  at += 2;
  return text;
}

struct Resource {
  std::uint32_t type = 0, name = 0, language = 0;
  std::string data;
};

// The entries of a .res file; types and names here are all numeric.
std::vector<Resource> read_res(std::string_view file) {
  std::vector<Resource> resources;
  for (std::size_t at = 0; at + 32 <= file.size();) {
    std::uint32_t data_size = le(file, at, 4), header_size = le(file, at + 4, 4);
    Resource r;
    // 0xFFFF marks a numeric id in the two bytes that follow. A type or name given as text would
    // shift the fields after it, so the fixed offsets hold only with this mark.
    EXPECT_EQ(le(file, at + 8, 2), 0xFFFFu);
    r.type = le(file, at + 10, 2);
    EXPECT_EQ(le(file, at + 12, 2), 0xFFFFu);
    r.name = le(file, at + 14, 2);
    r.language = le(file, at + 22, 2);
    r.data = std::string(file.substr(at + header_size, data_size));
    // A 32-bit .res file opens with an empty entry of type 0, which is no resource.
    if (r.type != 0) resources.push_back(std::move(r));
    // Data is padded to a multiple of 4, but data_size leaves the padding out: a 32-byte header
    // with 5 bytes of data puts the next entry at 40, not 37.
    at = align4(at + header_size + data_size);
  }
  return resources;
}

// One block of the version resource: its key, value and children.
struct VersionBlock {
  std::string key;
  std::string value;  // raw bytes; text values as ASCII
  std::vector<VersionBlock> children;
};

// Reads the block at offset at and, by recursion, its children. Three 16-bit numbers come first,
// then the key. Value and children start on multiples of 4 counted from the start of b, which is
// why b is passed whole. For the root the key ends at 6 + 32 = 38, so its value starts at 40.
VersionBlock read_block(std::string_view b, std::size_t at) {
  std::size_t end = at + le(b, at, 2);
  std::uint32_t value_length = le(b, at + 2, 2), type = le(b, at + 4, 2);
  std::size_t p = at + 6;
  VersionBlock block{utf16_at(b, p), {}, {}};
  p = align4(p);
  // Text lengths count 16-bit units and binary lengths count bytes, hence the doubling for text
  // only. The text is read through a copy of p, so the step to the children follows the stated
  // length, not the place of the terminator.
  if (type == 1 && value_length > 0) {
    std::size_t q = p;
    block.value = utf16_at(b, q);
    p = align4(p + value_length * 2);
  } else {
    block.value = std::string(b.substr(p, value_length));
    p = align4(p + value_length);
  }
  while (p < end) {
    block.children.push_back(read_block(b, p));
    p = align4(p + le(b, p, 2));
  }
  return block;
}

class WindowsResources : public ::testing::Test {
 protected:
  // Runs before each test, so each compiles the script anew and fills its own map. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    std::string out = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/orvik.res";
    std::string command =
        "x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-DRC_INVOKED -i " +
        std::string(ORVIK_WINDOWS_RC) + " -O res -o " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (auto& r : read_res(read_file(out, IfMissing::fail))) by_type[r.type].push_back(std::move(r));
  }
  std::map<std::uint32_t, std::vector<Resource>> by_type;
};

constexpr std::uint32_t rt_icon = 3, rt_group_icon = 14, rt_version = 16, rt_manifest = 24;

TEST_F(WindowsResources, IconGroupHoldsTheSevenImagesOfIconIco) {
  // Indexing the map with an absent type adds an empty list, so a missing resource fails this
  // count before the access below.
  ASSERT_EQ(by_type[rt_group_icon].size(), 1u);
  const auto& group = by_type[rt_group_icon][0];
  EXPECT_EQ(group.name, 32512u);
  EXPECT_EQ(group.language, 0u);
  ASSERT_EQ(le(group.data, 4, 2), 7u);
  ASSERT_EQ(by_type[rt_icon].size(), 7u);
  const std::uint32_t widths[] = {16, 24, 32, 48, 64, 128, 0};  // 0 stands for 256
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // An entry is 14 bytes here, not 16 as in the .ico file, because it ends in the 2-byte id of
    // an icon resource instead of a 4-byte file offset.
    std::size_t entry = 6 + 14 * i;
    EXPECT_EQ(std::uint8_t(group.data[entry]), widths[i]);
    EXPECT_EQ(le(group.data, entry + 6, 2), 32u);  // bits per pixel
    std::uint32_t id = le(group.data, entry + 12, 2);
    auto image = std::ranges::find(by_type[rt_icon], id, &Resource::name);
    ASSERT_NE(image, by_type[rt_icon].end());
    if (widths[i] == 0)
      EXPECT_EQ(image->data, read_file(std::string(ORVIK_SOURCE_DIR) + "/icons/icon.png", IfMissing::fail));
    else
      EXPECT_EQ(le(image->data, 0, 4), 40u);  // a bitmap with its BITMAPINFOHEADER
  }
}

TEST_F(WindowsResources, ManifestDependsOnCommonControlsOnly) {
  ASSERT_EQ(by_type[rt_manifest].size(), 1u);
  const auto& manifest = by_type[rt_manifest][0];
  EXPECT_EQ(manifest.name, 1u);
  EXPECT_EQ(manifest.data,
            read_file(std::string(ORVIK_SOURCE_DIR) + "/packaging/windows/orvik.manifest", IfMissing::fail));
  for (auto part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
                    "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(manifest.data.find(part), std::string::npos) << part;
  for (auto absent : {"dpiAware", "requestedExecutionLevel"})
    EXPECT_EQ(manifest.data.find(absent), std::string::npos) << absent;
}

TEST_F(WindowsResources, VersionBlockNamesTheProduct) {
  ASSERT_EQ(by_type[rt_version].size(), 1u);
  auto root = read_block(by_type[rt_version][0].data, 0);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), 52u);
  EXPECT_EQ(le(root.value, 0, 4), 0xFEEF04BDu);
  EXPECT_EQ(le(root.value, 8, 4), 0x0009000Bu);   // file version 9.11
  EXPECT_EQ(le(root.value, 12, 4), 0x00000000u);  //              .0.0
  EXPECT_EQ(le(root.value, 16, 4), 0x0009000Bu);  // product version
  EXPECT_EQ(le(root.value, 20, 4), 0x00000000u);
  EXPECT_EQ(le(root.value, 32, 4), 0x00040004u);  // Windows NT, 32-bit Windows API
  EXPECT_EQ(le(root.value, 36, 4), 1u);           // application

  ASSERT_EQ(root.children.size(), 2u);
  const auto& strings = root.children[0];
  EXPECT_EQ(strings.key, "StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  // Language 0000 and code page 04B0 in hexadecimal. The translation entry at the end holds the
  // same pair as bytes, lowest first.
  EXPECT_EQ(strings.children[0].key, "000004B0");
  std::map<std::string, std::string> values;
  // Comparing as maps ignores the order of the entries, but a missing or additional name fails.
  for (const auto& value : strings.children[0].children) values[value.key] = value.value;
  EXPECT_EQ(values, (std::map<std::string, std::string>{
                        {"CompanyName", "Orvik Ltd."},
                        {"FileDescription", orvik::build::product_name},
                        {"FileVersion", "9.11.0"},
                        {"ProductName", orvik::build::product_name},
                        {"ProductVersion", "9.11.0"},
                        {"LegalCopyright", orvik::build::copyright},
                    }));

  const auto& translation = root.children[1];
  EXPECT_EQ(translation.key, "VarFileInfo");
  ASSERT_EQ(translation.children.size(), 1u);
  EXPECT_EQ(translation.children[0].key, "Translation");
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(translation.children[0].value, std::string("\x00\x00\xB0\x04", 4));  // neutral, Unicode
}

}  // namespace
