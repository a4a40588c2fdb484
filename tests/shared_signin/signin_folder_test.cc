// The sharing switch, the sign-in folder's name, the marker's forms and the private folder in the
// shared temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "platform/temp_folder.h"
#include "scoped_env.h"
#include "shared_signin/clock.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/signed_out_marker.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/signin_switch.h"
#include "support/fake_programs.h"

namespace orvik::shared_signin {
namespace {

using orvik::testing::read_file;
using platform::testing::TempFolder;
using testing::ScopedEnv;
using Env = std::optional<std::string>;

TEST(SharedSigninEnabled, OffOnlyForZeroTrimmed) {
  struct Case {
    Env value;
    bool enabled;
  };
  // Nothing but a single `0` after trimming switches sharing off; `00`, `false` and an empty value
  // leave it on. Trimming follows Unicode white space, so U+00A0, U+2003 and U+3000 are removed,
  // while the zero-width space U+200B stays and keeps sharing on. The `\xff` literal is split
  // because a hex escape would swallow the `0` after it.
  const Case cases[] = {
      {std::nullopt, true},
      {"", true},
      {"1", true},
      {"false", true},
      {"00", true},
      {"no", true},
      {"0 x", true},
      {"\xff"
       "0",
       true},
      {"0", false},
      {" 0 ", false},
      {"\t0\n", false},
      {"\u00a00\u2003", false},
      {"\u30000", false},
      {"0\u200b", true},
  };
  for (const Case& c : cases) {
    // A new object for each case puts the variable back before the next one sets it.
    ScopedEnv env;
    env.set("ORVIK_SHARED_SIGNIN", c.value);
    EXPECT_EQ(shared_signin_enabled(), c.enabled) << (c.value ? "'" + *c.value + "'" : "unset");
  }
}

TEST(SigninDir, NameAndPlace) {
  struct Case {
    Env chosen, runtime, tmp, home;
    std::string expected;
  };
  // A chosen folder is used whole. Otherwise the parent is the runtime folder, then TMPDIR, then
  // `/tmp`, and an empty variable counts as unset. The suffix depends on HOME and not on the
  // parent: `abc` gives the same one in each place, while an unset, empty or non-UTF-8 HOME all
  // share another.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "/t", std::nullopt, "/t/orvik-signin-84222325"},
      {std::nullopt, std::nullopt, std::nullopt, "abc", "/tmp/orvik-signin-0541574b"},
      {std::nullopt, "", "/t", "abc", "/t/orvik-signin-0541574b"},
      {std::nullopt, "/run/u", "/t", "abc", "/run/u/orvik-signin-0541574b"},
      {std::nullopt, "/run/u", "/t", "", "/run/u/orvik-signin-84222325"},
      {std::nullopt, "/run/u", "/t", "\xff\xfe", "/run/u/orvik-signin-84222325"},
      {"", "/run/u", "/t", "abc", "/run/u/orvik-signin-0541574b"},
      {"/chosen/folder", "/run/u", "/t", "abc", "/chosen/folder"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.set("ORVIK_SIGNIN_DIR", c.chosen)
        .set("XDG_RUNTIME_DIR", c.runtime)
        .set("TMPDIR", c.tmp)
        .set("HOME", c.home);
    EXPECT_EQ(signin_dir(), c.expected);
  }
}

TEST(SigninDir, ComputingItTouchesNothing) {
  TempFolder runtime;
  ScopedEnv env;
  env.set("ORVIK_SIGNIN_DIR", std::nullopt).set("XDG_RUNTIME_DIR", runtime.path().string());
  auto folder = signin_dir();
  // Reading from a folder that doesn't exist gives 0 and must not create it either.
  EXPECT_EQ(read_signed_out_at(folder), 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ReadSignedOutAt, MarkerForms) {
  struct Case {
    std::optional<std::string> content;  // none: no file
    std::int64_t value;
  };
  // One optional sign and decimal digits are accepted, with Unicode white space trimmed around
  // them. Both ends of the 64-bit range are read exactly, and one step beyond gives 0 instead of
  // the nearest limit. Since a missing or unreadable marker also gives 0, the result alone doesn't
  // tell these cases apart.
  const Case cases[] = {
      {"123\n", 123},
      {" +42 ", 42},
      {"-5", -5},
      {"\u00a07\u2029", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"12a", 0},
      {"+", 0},
      {"-", 0},
      {"++1", 0},
      {"+-5", 0},
      {"1 2", 0},
      {"0x10", 0},
      {"", 0},
      {"\xff"
       "1",
       0},
      {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.content) folder.write(signed_out_marker_name, *c.content);
    EXPECT_EQ(read_signed_out_at(folder.path()), c.value) << (c.content ? *c.content : "no file");
  }
}

TEST(AdvanceSignedOutAt, GrowsByAtLeastOneAndSaturates) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // One hour ahead of the clock, so the stored value, not the current time, decides the result.
  const std::int64_t later = now_ms() + 3'600'000;
  struct Case {
    std::optional<std::string> previous;
    std::optional<std::int64_t> expected;  // none: the current time
  };
  // The result is the larger of the current time and the previous value plus one. `-7` and
  // `garbage` give way to the clock, `later` becomes `later + 1`, and the highest value stays as
  // it is because adding one would overflow.
  const Case cases[] = {
      {std::nullopt, std::nullopt},   {"-7\n", std::nullopt},
      {"garbage", std::nullopt},      {std::to_string(later) + "\n", later + 1},
      {std::to_string(max - 1), max}, {std::to_string(max), max},
  };
  for (const Case& c : cases) {
    TempFolder parent;
    // Two missing levels: unless the case plants a marker, the call has to create the folder
    // itself.
    auto folder = parent.path() / "a" / "b";
    if (c.previous) {
      std::filesystem::create_directories(folder);
      std::ofstream(folder / signed_out_marker_name) << *c.previous;
    }
    std::int64_t before = now_ms();
    auto written = advance_signed_out_at(folder);
    std::int64_t after = now_ms();
    ASSERT_TRUE(written) << written.error();
    if (c.expected) {
      EXPECT_EQ(*written, *c.expected);
    } else {
      // Without a fixed expectation, the value must lie between the clock readings taken around
      // the call.
      EXPECT_GE(*written, before);
      EXPECT_LE(*written, after);
    }
    EXPECT_EQ(read_file(folder / signed_out_marker_name), std::to_string(*written) + "\n");
    EXPECT_EQ(read_signed_out_at(folder), *written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no staging file left";
  }
}

// The sign-in folder in the shared temporary folder, where other local users could plant it.
class SharedTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("ORVIK_SIGNIN_DIR", std::nullopt)
        .set("XDG_RUNTIME_DIR", std::nullopt)
        .set("TMPDIR", tmp_.path().string());
    // Computed after the variables are set, since the name is derived from them. Nothing is
    // created here, so each test decides what stands at this path.
    folder_ = signin_dir();
    // The tests rely on the folder lying directly in the temporary folder, because a link there is
    // refused while one elsewhere is followed.
    ASSERT_EQ(folder_.parent_path(), tmp_.path());
  }

  // A folder somewhere else that already holds a marker.
  std::filesystem::path planted_target() {
    auto target = elsewhere_.path() / "planted";
    std::filesystem::create_directories(target);
    // The 77 makes a followed link visible: a refused folder reads as 0 instead.
    std::ofstream(target / signed_out_marker_name) << "77\n";
    return target;
  }

  // Tries reading, locking and advancing in turn, then checks that none of them left a trace in
  // `target`. The target must already hold a marker of 77. Locking has to end as an error and not
  // as busy, since waiting wouldn't help.
  void expect_refused(const std::filesystem::path& target) {
    EXPECT_EQ(read_signed_out_at(folder_), 0);
    auto lock = acquire_device_lock(folder_, std::chrono::milliseconds(100));
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, LockFailure::Kind::error);
    EXPECT_FALSE(lock.error().text.empty());
    EXPECT_FALSE(advance_signed_out_at(folder_));
    EXPECT_FALSE(std::filesystem::exists(target / device_lock_name));
    EXPECT_EQ(read_file(target / signed_out_marker_name), "77\n");
  }

  TempFolder tmp_;
  TempFolder elsewhere_;
  // Declared after both folders and so destroyed before them: the variables are put back while the
  // folders they may name still exist.
  ScopedEnv env_;
  std::filesystem::path folder_;
};

TEST_F(SharedTempFolder, IsMadePrivate) {
  ASSERT_TRUE(acquire_device_lock(folder_, std::chrono::milliseconds(100)));
  struct stat info {};
  ASSERT_EQ(lstat(folder_.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission and special bits, so the folder must be
  // open to its owner and to nobody else.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(SharedTempFolder, OwnFolderIsUsedAsItIs) {
  std::filesystem::create_directory(folder_);
  // Set with chmod because the mode that create_directory gives is narrowed by the process's
  // umask.
  chmod(folder_.c_str(), 0755);
  std::ofstream(folder_ / signed_out_marker_name) << "5\n";
  EXPECT_EQ(read_signed_out_at(folder_), 5);
  EXPECT_TRUE(acquire_device_lock(folder_, std::chrono::milliseconds(100)));
  struct stat info {};
  ASSERT_EQ(lstat(folder_.c_str(), &info), 0);
  // The private mode is for a folder the call creates; one the user already owns keeps its own.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(SharedTempFolder, PlantedLinkIsRefused) {
  auto target = planted_target();
  // The link and its target both belong to the user running the test, so the refusal must come
  // from the link and not from ownership.
  std::filesystem::create_directory_symlink(target, folder_);
  expect_refused(target);
}

TEST_F(SharedTempFolder, AnotherUsersFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  auto target = folder_;
  std::filesystem::create_directory(folder_);
  // The marker is written before the folder changes hands, so that its contents are in place when
  // the ownership is checked.
  std::ofstream(folder_ / signed_out_marker_name) << "77\n";
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  expect_refused(target);
}

TEST_F(SharedTempFolder, OutsideTheTempFolderALinkIsFollowed) {
  TempFolder runtime;
  env_.set("XDG_RUNTIME_DIR", runtime.path().string());
  // The path has to be computed again: `folder_` was set before the runtime folder was chosen and
  // still names the old place.
  auto folder = signin_dir();
  auto target = planted_target();
  std::filesystem::create_directory_symlink(target, folder);
  EXPECT_EQ(read_signed_out_at(folder), 77);
}

}  // namespace
}  // namespace orvik::shared_signin
