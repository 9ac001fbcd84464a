// The content fingerprint of what is no readable file on POSIX: nothing, and never a hang.

#include "core/filetime/Fingerprint.h"

#include "tests/support/PosixFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace morvane;
using namespace morvane::test;

TEST(FingerprintPosix, NothingForAFileWithoutReadPermissionAPipeOrADevice) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf", "inhoud");
    ASSERT_EQ(chmod(tree.c_str(), 0200), 0);
    {
        const WithoutAccessOverride asAnyUser;
        EXPECT_EQ(FingerprintFile(tree), std::nullopt);
    }
    EXPECT_TRUE(FingerprintFile(tree)) << "root reads it again";

    // A pipe would wait for a writer and a device would never end: neither is read.
    const std::string pipe = folder / "pijp.aldf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(FingerprintFile(pipe), std::nullopt);
    EXPECT_EQ(FingerprintFile("/dev/zero"), std::nullopt);
}

// An edit whose writer sets the old time back (as a reset does) leaves size and time as they were;
// the change time still tells, and the reading is void.
TEST(FingerprintPosix, AnEditWithItsTimeSetBackStillVoidsTheReading) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf", std::string(600 * 1024, 'a'));
    struct stat st {};
    ASSERT_EQ(stat(tree.c_str(), &st), 0);
    // The change time has the clock's coarse steps: one passes before the edit is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int blocks = 0;
    const std::optional<ContentReading> reading = FingerprintFile(tree, [&] {
        if (++blocks == 1) {
            const int fd = open(tree.c_str(), O_WRONLY);
            EXPECT_EQ(pwrite(fd, "b", 1, 300 * 1024), 1);
            const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
            EXPECT_EQ(futimens(fd, times), 0);
            close(fd);
        }
        return true;
    });
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->stamps.after.size, reading->stamps.before.size);
    EXPECT_EQ(reading->stamps.after.lastWriteTime, reading->stamps.before.lastWriteTime);
    EXPECT_EQ(reading->stamps.after.lastWriteExtraNanoseconds, reading->stamps.before.lastWriteExtraNanoseconds);
    EXPECT_FALSE(reading->Steady());
}
