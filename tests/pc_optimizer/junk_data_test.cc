/*
 * Pins the table of junk sources and the two text helpers used with it: one reads a source's
 * folder text from the environment, the other joins a folder and an entry name. Expectations are
 * tables of literal cases, so a failure names the row that broke. The order of the sources is
 * itself checked, and the environment test relies on it by picking sources by index.
 */
#include <gtest/gtest.h>

#include "pc_optimizer/junk_sources.h"
#include "pc_optimizer/path_text.h"
#include "support/scoped_env.h"

namespace orvik::pc_optimizer {
namespace {

using orvik::testing::ScopedEnv;

TEST(JunkSources, AreTheFiveFoldersInTheirOrder) {
  const struct {
    std::string_view variable, suffix;
    EntryKind taken;
    std::string_view type;
  } expected[] = {
      {"", "", EntryKind::file, "temp"},
      {"HOME", "/.cache", EntryKind::folder, "cache"},
      {"LOGS_DIR", "", EntryKind::file, "log"},
      {"THUMBNAILS_DIR", "", EntryKind::file, "thumbnail"},
      {"BROWSER_CACHE_DIR", "", EntryKind::file, "browser_cache"},
  };
  // Has to be an ASSERT: the loop runs to the size of JUNK_SOURCES and would read past the end of
  // expected if that table were longer.
  ASSERT_EQ(JUNK_SOURCES.size(), std::size(expected));
  for (std::size_t i = 0; i < JUNK_SOURCES.size(); ++i) {
    EXPECT_EQ(JUNK_SOURCES[i].variable, expected[i].variable) << i;
    EXPECT_EQ(JUNK_SOURCES[i].suffix, expected[i].suffix) << i;
    EXPECT_EQ(JUNK_SOURCES[i].taken, expected[i].taken) << i;
    EXPECT_EQ(JUNK_SOURCES[i].type, expected[i].type) << i;
  }
}

// Unset and empty differ by source. TMPDIR falls back to "/tmp" in both cases, while an empty HOME
// still gives "/.cache" and only an unset one gives no folder. Bytes that are not UTF-8 are kept
// for TMPDIR but leave the other two without a folder. Nothing is normalized: "h/" plus "/.cache"
// stays "h//.cache".
TEST(JunkSources, FolderTextsComeFromTheEnvironmentAsTheyAre) {
  const struct {
    const char* what;
    std::optional<std::string> tmpdir, home, logs;
    std::optional<std::string> temp_folder, cache_folder, logs_folder;
  } cases[] = {
      {"all set", "/t", "/h", "/l", "/t", "/h/.cache", "/l"},
      {"unset: no default", "", std::nullopt, std::nullopt, "/tmp", std::nullopt, std::nullopt},
      {"empty", std::nullopt, "", "", "/tmp", "/.cache", ""},
      {"not UTF-8", "/t\xff", "/h\xff", "/l\xff", "/t\xff", std::nullopt, std::nullopt},
      {"Windows folders", "/t", "C:\\Users\\a", "C:\\Logs\\", "/t", "C:\\Users\\a/.cache", "C:\\Logs\\"},
      {"relative", "t", "h/", "./l", "t", "h//.cache", "./l"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.set("TMPDIR", c.tmpdir).set("HOME", c.home).set("LOGS_DIR", c.logs);
    EXPECT_EQ(junk_source_folder(JUNK_SOURCES[0]), c.temp_folder) << c.what;
    EXPECT_EQ(junk_source_folder(JUNK_SOURCES[1]), c.cache_folder) << c.what;
    EXPECT_EQ(junk_source_folder(JUNK_SOURCES[2]), c.logs_folder) << c.what;
  }
  // USERPROFILE must not stand in for a missing HOME, even when it holds a usable folder.
  ScopedEnv windows_home("USERPROFILE", "C:\\Users\\a");
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(junk_source_folder(JUNK_SOURCES[1]), std::nullopt);
}

// A trailing "/" counts as a separator even when the separator asked for is a backslash, so
// "C:/Temp/" gets no second one.
TEST(PathText, JoinsWithTheSeparatorUnlessTheFolderEndsInOne) {
  const struct {
    std::string_view folder, name;
    char separator;
    std::string_view joined;
  } cases[] = {
      {"C:\\Users\\a/.cache", "foo", '\\', "C:\\Users\\a/.cache\\foo"},
      {"C:\\Temp\\", "a.tmp", '\\', "C:\\Temp\\a.tmp"},
      {"C:/Temp/", "a.tmp", '\\', "C:/Temp/a.tmp"},
      {"/var/log", "a.log", '/', "/var/log/a.log"},
      {"/var/log/", "a.log", '/', "/var/log/a.log"},
      {"/", "bin", '/', "/bin"},
      {"logs", "a\xff", '/', "logs/a\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path_text(c.folder, c.name, c.separator), c.joined) << c.folder;
}

}  // namespace
}  // namespace orvik::pc_optimizer
