/*
 * Checks path handling that works on text alone, so Windows rules are tested on any system. The
 * same functions for final names, parents, joins and containment take either the Windows or the
 * POSIX rule set, and the tables give the expected result under each. The remaining tests cover
 * the Windows conversions: file times to Unix seconds, the list of drive roots, and attributes
 * with reparse tags to entry flags.
 */
#include "util/path_rules.h"

#include <gtest/gtest.h>

#include "file_manager/windows_entry_rules.h"

namespace orvik::file_manager {
namespace {

struct PathCase {
  const char* path;
  std::optional<std::string_view> final;
  // No value means that there is no parent at all, as for a root; the empty text is the parent of
  // a single relative name.
  std::optional<std::string> parent;
};

TEST(PathRules, FinalNamesAndParentsFollowEachRuleSet) {
  // A drive or a \\server\share is a root, with neither name nor parent. Trailing separators and .
  // components are dropped, and a parent keeps the separators it was written with: C:/Users//me/./
  // gives C:/Users. A final .. is no name, yet what precedes it is still the parent.
  const PathCase windows[] = {
      {"C:\\", std::nullopt, std::nullopt},
      {"C:", std::nullopt, std::nullopt},
      {"C:\\Users", "Users", "C:\\"},
      {"C:\\Users\\me\\", "me", "C:\\Users"},
      {"C:/Users//me/./", "me", "C:/Users"},
      {"\\\\server\\share\\", std::nullopt, std::nullopt},
      {"\\\\server\\share\\x", "x", "\\\\server\\share\\"},
      {"a\\..", std::nullopt, "a"},
      {"x", "x", ""},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(final_name(windows_path_rules, c.path), c.final) << c.path;
    EXPECT_EQ(parent_path(windows_path_rules, c.path), c.parent) << c.path;
  }
  // Backslash and colon are ordinary characters here, so a\b and C: are each one whole name.
  const PathCase posix[] = {
      {"/", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"/x", "x", "/"},
      {"/a//b", "b", "/a"},
      {"/a/b/", "b", "/a"},
      {"a/.", "a", ""},
      {"./a", "a", ""},
      {"x", "x", ""},
      {"/a/..", std::nullopt, "/a"},
      {"a\\b", "a\\b", ""},
      {"C:", "C:", ""},
  };
  for (const auto& c : posix) {
    EXPECT_EQ(final_name(posix_path_rules, c.path), c.final) << c.path;
    EXPECT_EQ(parent_path(posix_path_rules, c.path), c.parent) << c.path;
  }
}

TEST(PathRules, JoinsPutOneSeparatorWhereNoneIs) {
  // No separator is added after a bare drive: C:x is relative to the current folder of that drive,
  // whereas C:\x starts at its root.
  EXPECT_EQ(join_path(windows_path_rules, "C:", "x"), "C:x");
  EXPECT_EQ(join_path(windows_path_rules, "C:\\", "x"), "C:\\x");
  EXPECT_EQ(join_path(windows_path_rules, "C:\\a/", "x"), "C:\\a/x");
  EXPECT_EQ(join_path(windows_path_rules, "C:\\a", "x"), "C:\\a\\x");
  EXPECT_EQ(join_path(windows_path_rules, "", "x"), "x");
  EXPECT_EQ(join_path(posix_path_rules, "/", "x"), "/x");
  EXPECT_EQ(join_path(posix_path_rules, "/a", "x"), "/a/x");
  EXPECT_EQ(join_path(posix_path_rules, "", "x"), "x");
  EXPECT_EQ(join_path(posix_path_rules, "C:", "x"), "C:/x");
  // A backslash at the end does not count as a separator under POSIX rules, so a slash is still
  // added.
  EXPECT_EQ(join_path(posix_path_rules, "a\\", "x"), "a\\/x");
}

TEST(PathRules, AtOrBelowComparesComponentsWithoutResolvingThem) {
  // Whole components are compared, so C:\ab is not below C:\a. The drive letter ignores case, but
  // folder names and the server name do not. Because .. is not resolved, /a/../b counts as below
  // /a, although the system would open /b.
  const struct {
    const PathRules& rules;
    const char* path;
    const char* base;
    bool below;
  } cases[] = {
      {windows_path_rules, "C:\\a", "C:\\a", true},
      {windows_path_rules, "c:/a\\b", "C:\\a", true},
      {windows_path_rules, "C:\\A\\b", "C:\\a", false},
      {windows_path_rules, "C:\\ab", "C:\\a", false},
      {windows_path_rules, "C:\\", "C:\\a", false},
      {windows_path_rules, "D:\\a", "C:\\a", false},
      {windows_path_rules, "\\\\S\\share\\a", "\\\\s\\share", false},
      {posix_path_rules, "/a/./b", "/a", true},
      {posix_path_rules, "/a//b/", "/a/", true},
      {posix_path_rules, "/a/../b", "/a", true},
      {posix_path_rules, "/A/b", "/a", false},
      {posix_path_rules, "a/b", "/a", false},
      {posix_path_rules, "/", "/", true},
      {posix_path_rules, "/x", "/", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_at_or_below(c.rules, c.path, c.base), c.below) << c.path << " " << c.base;
}

TEST(WindowsEntryRules, FileTimesBeforeOrAtTheUnixEpochAreZero) {
  EXPECT_EQ(unix_secs_or_zero(std::nullopt), 0u);
  EXPECT_EQ(unix_secs_or_zero(0), 0u);
  // One tick before the epoch; an unsigned subtraction without a check would wrap to a huge number
  // here.
  EXPECT_EQ(unix_secs_or_zero(116444735999999999ull), 0u);
  EXPECT_EQ(unix_secs_or_zero(116444736000000000ull), 0u);
  // File times count units of 100 nanoseconds, so 19999999 of them past the epoch are 1.9999999
  // seconds, cut down to 1.
  EXPECT_EQ(unix_secs_or_zero(116444736019999999ull), 1u);
  EXPECT_EQ(unix_secs_or_zero(116444736000000000ull + 17000000000000000ull), 1700000000u);
}

TEST(WindowsEntryRules, DrivesAreTriedFromAToZ) {
  const auto roots = windows_drive_roots();
  // One root for each letter, whether or not the drive exists, so index 2 is C.
  ASSERT_EQ(roots.size(), 26u);
  EXPECT_EQ(roots.front(), "A:\\");
  EXPECT_EQ(roots[2], "C:\\");
  EXPECT_EQ(roots.back(), "Z:\\");
  for (const auto& root : roots) {
    EXPECT_EQ(final_name(windows_path_rules, root), std::nullopt) << root;
    EXPECT_EQ(parent_path(windows_path_rules, root), std::nullopt) << root;
  }
}

TEST(WindowsEntryRules, OnlyNameSurrogateReparsePointsAreLinks) {
  const WindowsAttributes file{0x20, 0}, folder{0x10, 0}, readonly_hidden{0x3, 0};
  // Both tags contain the bit 0x20000000, which marks a name surrogate. The cloud tag 0x9000001A
  // lacks it, so that folder stays a plain folder despite its reparse attribute.
  const WindowsAttributes symlink_to_folder{0x410, 0xA000000C}, junction{0x410, 0xA0000003};
  const WindowsAttributes cloud_folder{0x410, 0x9000001A};
  const struct {
    // own belongs to the entry itself and described to what it leads to. A broken junction has
    // nothing to lead to, so both are the junction's, and it is then no folder even though its
    // attributes 0x410 include the directory bit 0x10.
    WindowsAttributes own, described;
    const char* name;
    EntryFlags flags;
  } cases[] = {
      {file, file, "a.txt", {}},
      {folder, folder, "a", {.dir = true}},
      {readonly_hidden, readonly_hidden, "a", {.hidden = true, .readonly = true}},
      {file, file, ".profile", {.hidden = true}},
      {symlink_to_folder, folder, "l", {.dir = true, .link = true}},
      {junction, folder, "j", {.dir = true, .link = true}},
      {junction, junction, "broken", {.link = true}},
      {cloud_folder, cloud_folder, "c", {.dir = true}},
  };
  for (const auto& c : cases) {
    const EntryFlags flags = windows_entry_flags(c.own, c.described, c.name);
    EXPECT_EQ(flags.dir, c.flags.dir) << c.name;
    EXPECT_EQ(flags.link, c.flags.link) << c.name;
    EXPECT_EQ(flags.hidden, c.flags.hidden) << c.name;
    EXPECT_EQ(flags.readonly, c.flags.readonly) << c.name;
  }
}

}  // namespace
}  // namespace orvik::file_manager
