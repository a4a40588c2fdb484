/*
 * Tests how desktop entry files are loaded and their values read. Each test writes a small file
 * into a temporary folder and loads it; a file that cannot be used gives no entry, while a missing
 * key in a usable one reads as empty or false. The tests also fix which file types are accepted
 * and how string() and text() differ.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "temp_folder.h"
#include "util/text.h"

namespace orvik::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Exec stands only in [Other], so it reads as empty here. A boolean needs the word true: "yes"
// counts as false, just like a missing key.
TEST(DesktopEntry, ReadsTheDesktopEntryGroupOnly) {
  TempFolder folder;
  const auto entry =
      load_desktop_entry(folder.write("a.desktop",
                                      "# comment\n[Desktop Entry]\nName=Two\\sWords\nHidden=true\n"
                                      "NoBool=yes\n[Other]\nExec=elsewhere\n"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->string("Name"), "Two Words");
  EXPECT_EQ(entry->string("Exec"), "");
  EXPECT_TRUE(entry->boolean("Hidden"));
  EXPECT_FALSE(entry->boolean("NoBool"));
  EXPECT_FALSE(entry->boolean("Missing"));
}

// Unknown escapes such as \q keep their backslash, while a lone one at the end is dropped. Each
// broken UTF-8 sequence becomes one U+FFFD: in the last case \xc3 lacks its second byte, \s turns
// into a space, and the cut-off \xe2\x82 gives a single mark, not two.
TEST(DesktopEntry, TextReadsWhatStringRefusesAndUndoesEscapesAlike) {
  TempFolder folder;
  const struct {
    const char* value;
    const char* text;
  } cases[] = {
      {"Two\\sWords", "Two Words"},
      {"x\\s\\n\\t\\r\\\\y", "x \n\t\r\\y"},
      {"kept\\q\\;", "kept\\q\\;"},
      {"cut\\", "cut"},
      {"trail ", "trail "},
      {"", ""},
      {"Bad \xff name", "Bad \uFFFD name"},
      {"Bad\xc3\\s\xe2\x82", "Bad\uFFFD \uFFFD"},
  };
  for (const auto& c : cases) {
    const auto entry =
        load_desktop_entry(folder.write("e.desktop", std::string("[Desktop Entry]\nKey=") + c.value + "\n"));
    ASSERT_TRUE(entry) << c.value;
    EXPECT_EQ(entry->text("Key"), c.text) << c.value;
    // The two readers must agree only on valid UTF-8; for other bytes text() substitutes.
    if (is_valid_utf8(c.value)) {
      EXPECT_EQ(entry->text("Key"), entry->string("Key")) << c.value;
    }
    EXPECT_EQ(entry->text("Missing"), "");
  }
}

TEST(DesktopEntry, LinksAreFollowed) {
  TempFolder folder;
  const std::string target = folder.write("target", "[Desktop Entry]\nName=T\n");
  // The target has no .desktop ending, so loading does not depend on the name the link leads to.
  fs::create_symlink(target, folder.path() / "link.desktop");
  const auto entry = load_desktop_entry(folder.path() / "link.desktop");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->string("Name"), "T");
}

TEST(DesktopEntry, NoneForWhatIsNotARegularKeyFile) {
  TempFolder folder;
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
  // loader must not wait on it.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.desktop").c_str(), 0644), 0);
  fs::create_directory(folder.path() / "dir.desktop");
  fs::create_symlink(folder.path() / "gone", folder.path() / "dangling.desktop");
  folder.write("garbage.desktop", "not a key file\n");

  const auto started = std::chrono::steady_clock::now();
  for (const char* name : {"fifo.desktop", "dir.desktop", "dangling.desktop", "garbage.desktop", "absent"})
    EXPECT_FALSE(load_desktop_entry(folder.path() / name)) << name;
  // One limit for all five names together.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace orvik::platform
