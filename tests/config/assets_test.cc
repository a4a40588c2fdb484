/*
 * Compares the assets built into the program with the files they come from in the source tree. The
 * table test checks that the embedded bytes, once decompressed, equal those files, so the tests on
 * the splash page, mark and font can read the source files directly. The icon tests pick header
 * fields out of the raw bytes, then hold the default window icon against the pixels that an
 * outside tool extracts from the same icon file.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/config/app_context.h"
#include "main/config/embedded_assets.h"
#include "support/fake_programs.h"

namespace orvik::config {
namespace {

using orvik::testing::IfMissing;
using orvik::testing::read_file;

std::string source(const std::string& relative) {
  return read_file(std::string(ORVIK_SOURCE_DIR) + "/" + relative, IfMissing::fail);
}

// Builds the number from the last byte down, as the lowest byte comes first: 28 00 00 00 gives 40.
// The cast to an unsigned byte keeps values from 0x80 up from being sign-extended into the higher
// bits. The caller must keep at + size inside b, and size no more than 4.
std::uint32_t le(std::string_view b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(b[at + i]);
  return value;
}
std::uint32_t be32(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint8_t(b[at + 3]);
}

TEST(EmbeddedAssets, TableHoldsTheFourFilesCompressed) {
  struct Case {
    std::string key, mime, source;
  };
  const std::vector<Case> cases = {
      {"index.html", "text/html", "assets/index.html"},
      {"icon.png", "image/png", "icons/icon.png"},
      {"vazirmatn.woff2", "font/woff2", "assets/vazirmatn.woff2"},
      {"splash.html", "text/html", "assets/splash.html"},
  };
  auto table = embedded_assets();
  // Stops the test on a count mismatch, since the loop uses one index for both lists. The order of
  // the table is thus part of the check.
  ASSERT_EQ(table.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(table[i].key, cases[i].key);
    EXPECT_EQ(table[i].mime, cases[i].mime);
    auto* asset = framework::find_asset(table, cases[i].key);
    ASSERT_NE(asset, nullptr);
    auto bytes = framework::decompress_asset(*asset);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, source(cases[i].source));
  }
}

TEST(EmbeddedAssets, OtherKeysFindNothing) {
  // Keys match exactly: a capital, a trailing space or a slash at either end is enough to miss.
  // icon.ico exists in the source tree but is not in the table.
  for (auto key :
       {"other.html", "Splash.html", "splash.html ", "/splash.html", "", "icon.ico", "splash.html/"})
    EXPECT_EQ(framework::find_asset(embedded_assets(), key), nullptr) << key;
}

TEST(EmbeddedAssets, SplashPageIsPersianFirst) {
  auto page = source("assets/splash.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"fa\" dir=\"rtl\">"));
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>\u06a9\u0648\u0631\u0648\u0650\u0644</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1 id=\"n\">\u06a9\u0648\u0631\u0648\u0650\u0644</h1>"), std::string::npos);
  // The two words of the sub-line are joined by a zero-width non-joiner.
  EXPECT_NE(page.find("<small id=\"e\">\u0632\u06cc\u0633\u062a\u200c\u0628\u0648\u0645 "
                      "\u0627\u0648\u0631\u0648\u06cc\u06a9</small>"),
            std::string::npos);
  EXPECT_NE(page.find("<img class=\"mark\" src=\"icon.png\" alt=\"\">"), std::string::npos);
  EXPECT_NE(page.find("url(\"vazirmatn.woff2\") format(\"woff2\")"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"bar\"><i></i></div>"), std::string::npos);
}

TEST(EmbeddedAssets, MarkAndFontAreWhatTheyClaim) {
  auto png = source("icons/icon.png");
  // Eight signature bytes and the 25-byte IHDR chunk make 33, so the fixed offsets below lie
  // inside the file.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(png, 16), 256u);
  EXPECT_EQ(be32(png, 20), 256u);
  EXPECT_EQ(png[24], 8);  // bits per channel
  EXPECT_EQ(png[25], 6);  // RGBA

  EXPECT_EQ(source("assets/vazirmatn.woff2").substr(0, 4), "wOF2");
}

// icon.ico: 16 to 128 pixels as 32-bit bitmaps, 256 as the very PNG that the splash page shows.
TEST(BundleIcons, IconFileHoldsSevenSizesOfTheOneMark) {
  auto ico = source("icons/icon.ico");
  ASSERT_GE(ico.size(), 6u + 7 * 16);
  EXPECT_EQ(le(ico, 2, 2), 1u);
  ASSERT_EQ(le(ico, 4, 2), 7u);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(sizes[i]);
    std::size_t entry = 6 + 16 * i;
    // One byte cannot hold 256, so the format writes that width as 0.
    std::uint32_t width = std::uint8_t(ico[entry]) ? std::uint8_t(ico[entry]) : 256;
    EXPECT_EQ(width, sizes[i]);
    std::string image = ico.substr(le(ico, entry + 12, 4), le(ico, entry + 8, 4));
    if (sizes[i] == 256) {
      EXPECT_EQ(image, source("icons/icon.png"));
    } else {
      EXPECT_EQ(le(image, 0, 4), 40u);  // BITMAPINFOHEADER
      EXPECT_EQ(le(image, 14, 2), 32u);
    }
  }
}

// The default window icon against the 16-pixel image as icotool extracts and gdk-pixbuf reads it.
TEST(BundleIcons, DefaultWindowIconIsTheSixteenPixelImageOfTheIconFile) {
  auto icon = build_app_context(embedded_assets()).default_window_icon;
  ASSERT_EQ(icon.width, 16);
  ASSERT_EQ(icon.height, 16);
  ASSERT_EQ(icon.rgba.size(), 1024u);

  std::string png = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/icon-16.png";
  std::string command =
      "icotool --extract --width=16 --height=16 --output=" + png + " " + ORVIK_SOURCE_DIR + "/icons/icon.ico";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(png.c_str(), &error);
  ASSERT_NE(pixbuf, nullptr) << error->message;
  ASSERT_EQ(gdk_pixbuf_get_width(pixbuf), 16);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
  std::vector<std::uint8_t> expected;
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < 16; ++y) {
    // Rows may be padded, so each starts at a multiple of the row stride and only its 64 pixel
    // bytes are copied. The alpha check above makes a pixel four bytes wide.
    const guchar* row = pixels + y * gdk_pixbuf_get_rowstride(pixbuf);
    expected.insert(expected.end(), row, row + 16 * 4);
  }
  // The pixels belong to the pixbuf, so it is released only after they are copied.
  g_object_unref(pixbuf);
  EXPECT_EQ(icon.rgba, expected);
  // Equality alone would also hold for two blank images.
  EXPECT_TRUE(std::ranges::any_of(icon.rgba, [](std::uint8_t v) { return v != 0; }));
}

}  // namespace
}  // namespace orvik::config
