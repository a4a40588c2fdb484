// A page served from the embedded assets: relative image and font, 404 for an unknown key, and
// its calls counted as local content.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace orvik::test {
namespace {

TEST(Assets, AnAssetPageLoadsItsRelativeImageAndFontAsLocalContent) {
  framework::WindowSettings settings;
  settings.label = "assets";
  settings.page = framework::WindowPage::asset("page.html");
  settings.visible = false;
  auto window = app()->build_window(settings);
  ASSERT_TRUE(window);
  auto page = wait_report("asset-page");
  ASSERT_TRUE(page);
  const Json expected = {
      {"width", 2},    {"height", 3}, {"font", "loaded"}, {"missing", 404}, {"origin", "orvik://localhost"},
      {"secure", true}};
  EXPECT_EQ(*page, expected);
  auto seen = checks();
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Check& c) {
    return c.command == "report" && c.origin.local && c.origin.window_label == "assets";
  }));
  (*window)->close();
}

}  // namespace
}  // namespace orvik::test
