// Reading the mount table and telling pseudo file systems from real ones.

#include "core/platform/MountInfo.h"

#include <gtest/gtest.h>

namespace morvane::platform {
namespace {

// Trimmed from a real table, plus a mount point with escaped blanks, optional fields and a broken line.
constexpr const char* kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=12332828k,mode=755\n"
    "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw,size=24683496k\n"
    "27 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw,discard\n"
    "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n"
    "52 27 0:45 /an /media/an/Mijn\\040Stambomen\\134oud rw - fuse.sshfs an@nas:/data rw\n"
    "53 27 259:3 / /mnt/tab\\011stop rw - vfat /dev/sdb1 rw\n"
    "not a mount line\n"
    "54 27 0:50 / /mnt/no-separator rw tmpfs tmpfs rw\n"
    "55 27 x:1 / /mnt/bad-device rw - tmpfs tmpfs rw\n"
    "56 27 0:51 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw";

TEST(MountInfo, ParsesDevicesMountPointsAndTypes) {
    struct Expected {
        std::uint32_t major, minor;
        const char* mountPoint;
        const char* fsType;
    };
    const Expected expected[] = {
        {0, 20, "/proc", "proc"},
        {0, 21, "/sys", "sysfs"},
        {0, 6, "/dev", "devtmpfs"},
        {0, 23, "/dev/shm", "tmpfs"},
        {254, 0, "/", "ext4"},
        {0, 38, "/sys/fs/cgroup/unified", "cgroup2"},
        {0, 45, "/media/an/Mijn Stambomen\\oud", "fuse.sshfs"},
        {259, 3, "/mnt/tab\tstop", "vfat"},
        {0, 51, "/run/user/1000", "tmpfs"}, // the last line needs no line end
    };
    const std::vector<MountEntry> entries = ParseMountInfo(kMountInfo);
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].mountPoint);
        EXPECT_EQ(entries[i].major, expected[i].major);
        EXPECT_EQ(entries[i].minor, expected[i].minor);
        EXPECT_EQ(entries[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(entries[i].fsType, expected[i].fsType);
    }
    EXPECT_TRUE(ParseMountInfo("").empty());
}

// devtmpfs and tmpfs look alike to statfs(); only the first is the kernel's.
TEST(MountInfo, PseudoFileSystemsAndThoseThatHoldFiles) {
    for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup2", "mqueue"}) {
        EXPECT_TRUE(IsPseudoFileSystem(type)) << type;
    }
    for (const char* type :
         {"tmpfs", "ramfs", "ext4", "btrfs", "vfat", "overlay", "nfs4", "fuse.sshfs", "autofs", "", "Proc"}) {
        EXPECT_FALSE(IsPseudoFileSystem(type)) << type;
    }
}

} // namespace
} // namespace morvane::platform
