/*
 * Feeds read_mounts a hand-written mountinfo table, then the running system's own, and tests the
 * octal decoder by itself.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <algorithm>

#include "support/fake_programs.h"

namespace orvik::platform {
namespace {

TEST(Mounts, ReadsEachLineWithEscapesDecoded) {
  const auto folder = orvik::testing::fresh_test_folder("mounts.");
  const auto mountinfo = folder / "mountinfo";
  // Four of the six lines count: one is no mount line and the last lacks the lone "-" before its
  // type. Both are skipped without ending the read, as the tmpfs entry after the first of them
  // shows. In the file the btrfs source reads /dev/sda\0401: the three digits 040 make a blank and
  // the 1 stays, giving "/dev/sda 1".
  orvik::testing::write_file(mountinfo,
                             "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                             "30 22 0:25 /@home /home rw shared:2 master:7 - btrfs /dev/sda\\0401 rw\n"
                             "31 22 8:17 / /media/My\\040Disk\\134x rw - vfat /dev/sdb1 rw\n"
                             "not a mount line\n"
                             "32 22 0:5 / /dev/shm rw - tmpfs tmpfs rw\n"
                             "33 22 0:6 / /no/separator rw ext4 /dev/x rw\n");

  const auto mounts = read_mounts(mountinfo);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0].device, makedev(259, 2));
  EXPECT_EQ(mounts[0].root, "/");
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[0].fs_type, "ext4");
  EXPECT_EQ(mounts[0].source, "/dev/nvme0n1p2");
  // Optional fields before the separator; a subvolume's root; an escaped blank in the source.
  EXPECT_EQ(mounts[1].root, "/@home");
  EXPECT_EQ(mounts[1].fs_type, "btrfs");
  EXPECT_EQ(mounts[1].source, "/dev/sda 1");
  EXPECT_EQ(mounts[2].mount_point, "/media/My Disk\\x");
  EXPECT_EQ(mounts[3].source, "tmpfs");

  // A table that cannot be opened gives an empty list, not an error.
  EXPECT_TRUE(read_mounts(folder / "missing").empty());
  std::filesystem::remove_all(folder);
}

TEST(Mounts, TheRunningSystemHasARoot) {
  const auto mounts = read_mounts();
  EXPECT_TRUE(std::ranges::any_of(mounts, [](const MountEntry& m) { return m.mount_point == "/"; }));
}

TEST(OctalEscapes, DecodeOnlyWholeEscapes) {
  EXPECT_EQ(decode_octal_escapes("a\\040b\\012c\\134"), "a b\nc\\");
  EXPECT_EQ(decode_octal_escapes("\\04"), "\\04");
  // 8 is no octal digit and the last backslash has nothing after it, so both stay as written.
  EXPECT_EQ(decode_octal_escapes("\\089 \\"), "\\089 \\");
}

}  // namespace
}  // namespace orvik::platform
