/*
 * Checks how clean_installer_name turns a name from outside into a plain file name, or refuses it.
 * Each row holds the input and either the cleaned name or the error text, and one comparison
 * serves both.
 */
#include "sendal/installer_name.h"

#include <gtest/gtest.h>

namespace orvik::sendal {
namespace {

TEST(CleanInstallerName, KeepsTheLastComponentsSafeCharactersInItsOwnCase) {
  // With ".exe" this makes 128 characters, the longest name accepted; the row with one more "a"
  // has 129 and is refused.
  const std::string long_stem(124, 'a');
  // A name with nothing left is bad, while one reduced to its ending, such as ".exe", counts as an
  // unsupported kind.
  const struct {
    std::string name;
    std::string expected;  // the cleaned name, or the error text
  } cases[] = {
      {"../../Setup (1).EXE", "Setup1.EXE"},
      {R"(C:\Users\me\Downloads\My Setup [x64].exe)", "MySetupx64.exe"},
      {"a/b\\c/tool-1.2_3.AppImage", "tool-1.2_3.AppImage"},
      {"..\\..\\..\\evil.deb", "evil.deb"},
      {"..setup.msi..", "setup.msi"},
      {"Setup.ExE", "Setup.ExE"},
      {"p\xc3\xa9nguin.deb", "pnguin.deb"},
      {"installer/", "bad installer name"},
      {"installer\\", "bad installer name"},
      {"....", "bad installer name"},
      {"()[] !", "bad installer name"},
      {"", "bad installer name"},
      {long_stem + ".exe", long_stem + ".exe"},
      {long_stem + "a.exe", "bad installer name"},
      {".exe", "unsupported installer kind"},
      {"...exe", "unsupported installer kind"},
      {"\xd9\x86\xd8\xb5\xd8\xa8.exe", "unsupported installer kind"},
      {"setup.exe.zip", "unsupported installer kind"},
      {"setup.tar.gz", "unsupported installer kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cleaned = clean_installer_name(c.name);
    EXPECT_EQ(cleaned ? *cleaned : cleaned.error(), c.expected);
  }
}

}  // namespace
}  // namespace orvik::sendal
