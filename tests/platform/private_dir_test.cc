/*
 * Checks which folder temp_dir picks and what ensure_private_dir does with a path that is free, is
 * our own folder, is something else, or belongs to another user. Most cases run with both
 * ExistingFolder values, which must differ only for a folder of our own that already exists.
 */
#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/environment.h"
#include "temp_folder.h"

namespace orvik::platform {
namespace {

using Kind = PrivateDirError::Kind;
using testing::TempFolder;

// lstat reports a link itself and not its target. The mask 07777 drops the file type but keeps the
// sticky bit, so 01777 and 0777 compare as different.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Success becomes nullopt, so comparing with a Kind also fails when the call unexpectedly
// succeeded.
std::optional<Kind> refusal(const std::expected<void, PrivateDirError>& result) {
  if (result) return std::nullopt;
  return result.error().kind;
}

TEST(TempDir, TmpdirOrTmp) {
  struct Case {
    std::optional<std::string> tmpdir;
    std::filesystem::path expected;
  };
  for (const Case& c : {
           Case{"/var/tmp/mine", "/var/tmp/mine"},
           Case{"", "/tmp"},
           Case{std::nullopt, "/tmp"},
       }) {
    // TMPDIR is shared by the whole process, so each case puts it back, or unsets it again if it
    // was unset. The check in between is an EXPECT, which does not return early and skip that.
    const auto saved = env_var("TMPDIR");
    ASSERT_TRUE(c.tmpdir ? set_env_var("TMPDIR", *c.tmpdir) : unset_env_var("TMPDIR"));
    EXPECT_EQ(temp_dir(), c.expected) << c.tmpdir.value_or("(unset)");
    ASSERT_TRUE(saved ? set_env_var("TMPDIR", *saved) : unset_env_var("TMPDIR"));
  }
}

TEST(EnsurePrivateDir, NewFolderIs0700WhateverTheUmask) {
  TempFolder temp;
  int n = 0;
  // mkdir takes the umask's bits out of the mode: under 0277, a request for 0700 yields 0500.
  // mkdir alone therefore cannot pass the last mask.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    for (ExistingFolder existing : {ExistingFolder::tighten, ExistingFolder::keep}) {
      const auto folder = temp.path() / ("fresh" + std::to_string(n++));
      // The umask is shared by the whole process, so it is restored before an ASSERT can leave the
      // loop.
      const mode_t saved = ::umask(mask);
      auto made = ensure_private_dir(folder, existing);
      ::umask(saved);
      ASSERT_TRUE(made) << made.error().os_text;
      EXPECT_EQ(mode_of(folder), 0700u) << "umask " << mask;
    }
  }
}

TEST(EnsurePrivateDir, ExistingOwnFolderTightenedOrKept) {
  struct Case {
    ExistingFolder existing;
    mode_t before;
    mode_t after;
  };
  TempFolder temp;
  int n = 0;
  for (const Case& c : {
           Case{ExistingFolder::tighten, 0755, 0700},
           Case{ExistingFolder::tighten, 01777, 0700},
           Case{ExistingFolder::tighten, 0700, 0700},
           Case{ExistingFolder::keep, 0755, 0755},
           Case{ExistingFolder::keep, 0700, 0700},
       }) {
    const auto folder = temp.path() / ("own" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The umask does not touch chmod, so the folder starts with exactly these bits, sticky bit
    // included.
    ASSERT_EQ(::chmod(folder.c_str(), c.before), 0);
    auto made = ensure_private_dir(folder, c.existing);
    ASSERT_TRUE(made) << made.error().os_text;
    EXPECT_EQ(mode_of(folder), c.after) << std::oct << c.before;
  }
}

TEST(EnsurePrivateDir, RefusesWhatIsNotAFolderOfOurOwn) {
  TempFolder temp;
  const auto target = temp.path() / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  const auto link = temp.path() / "link";
  const auto dangling = temp.path() / "dangling";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink((temp.path() / "nowhere").c_str(), dangling.c_str()), 0);
  const auto file = temp.write("file", "planted");

  for (ExistingFolder existing : {ExistingFolder::tighten, ExistingFolder::keep}) {
    // Even a link to a folder of our own is refused, not taken for the folder it leads to.
    for (const std::filesystem::path& planted : {link, dangling, std::filesystem::path(file)}) {
      EXPECT_EQ(refusal(ensure_private_dir(planted, existing)), Kind::not_private) << planted;
    }
  }
  EXPECT_EQ(mode_of(target), 0755u) << "the link's target must not be touched";
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "nowhere")) << "a dangling link must not be followed";
}

TEST(EnsurePrivateDir, FolderOfAnotherUserRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  TempFolder temp;
  const auto foreign = temp.path() / "foreign";
  ASSERT_EQ(::mkdir(foreign.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(foreign.c_str(), 0777), 0);
  // chown takes bare numbers, so no account with this id has to exist.
  ASSERT_EQ(::chown(foreign.c_str(), 54321, 54321), 0);
  for (ExistingFolder existing : {ExistingFolder::tighten, ExistingFolder::keep}) {
    EXPECT_EQ(refusal(ensure_private_dir(foreign, existing)), Kind::not_private);
  }
  EXPECT_EQ(mode_of(foreign), 0777u) << "another user's folder must not be changed";
}

TEST(EnsurePrivateDir, FailureCarriesTheSystemText) {
  TempFolder temp;
  // The parent is missing too: only the last folder of a path is created, and the failure is kept
  // apart from not_private.
  auto made = ensure_private_dir(temp.path() / "missing" / "child", ExistingFolder::tighten);
  ASSERT_EQ(refusal(made), Kind::failed);
  EXPECT_EQ(made.error().os_text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvik::platform
