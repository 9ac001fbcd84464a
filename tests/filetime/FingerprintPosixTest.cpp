// The content fingerprint of what is no readable file on POSIX: nothing, and never a hang.

#include "filetime/Fingerprint.h"

#include "tests/support/PosixFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
