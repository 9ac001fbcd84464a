// The content fingerprint of a tree another program holds open without sharing: nothing, as Aldfaer
// may hold a tree it has open.

#include "core/filetime/Fingerprint.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::test;

TEST(FingerprintWin32, NothingForATreeHeldWithoutSharing) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf", "inhoud");
    int held = -1;
    ASSERT_EQ(_wsopen_s(&held, ToFsPath(tree).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW, _S_IREAD), 0);
    EXPECT_EQ(FingerprintFile(tree), std::nullopt);
    _close(held);
    EXPECT_TRUE(FingerprintFile(tree)) << "readable again once let go";
}
