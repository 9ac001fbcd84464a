// The content fingerprint of real files, on every platform.

#include "filetime/Fingerprint.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstddef>
#include <string>

using namespace morvane;
using namespace morvane::test;

namespace {

// Bytes that differ from one position to the next, so a block read twice or skipped shows.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(Fingerprint, IsTheSizeAndTheHashOfTheWholeFileHoweverItSplitsIntoBlocks) {
    // The reading goes in blocks of 256 KiB: sizes around their edges, against the hash of the
    // bytes taken in one piece. XXH3-64 of nothing is a published constant.
    const TempFolder folder;
    EXPECT_EQ(FingerprintFile(folder.MakeFile("empty.aldf")), (ContentFingerprint{0, 0x2D06800538D394C2ULL}));
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{240}, std::size_t{256 * 1024 - 1}, std::size_t{256 * 1024},
          std::size_t{256 * 1024 + 1}, std::size_t{3 * 256 * 1024 + 17}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        const std::string tree = folder.MakeFile("Familie.aldf", bytes);
        EXPECT_EQ(FingerprintFile(tree), (ContentFingerprint{size, XXH3_64bits(bytes.data(), bytes.size())}));
    }
}

TEST(Fingerprint, ChangesWithOneByteAndStaysWithTheSameContents) {
    const TempFolder folder;
    std::string bytes = Pattern(600 * 1024);
    const std::string tree = folder.MakeFile("Familie.aldf", bytes);
    const std::optional<ContentFingerprint> before = FingerprintFile(tree);
    ASSERT_TRUE(before);

    // Written anew with the same bytes (a save without an edit): the same.
    WriteBytes(tree, bytes);
    EXPECT_EQ(FingerprintFile(tree), before);

    // One byte in the last block, the size unchanged: different.
    bytes[bytes.size() - 5] = static_cast<char>(bytes[bytes.size() - 5] ^ 0x01);
    WriteBytes(tree, bytes);
    const std::optional<ContentFingerprint> after = FingerprintFile(tree);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size, before->size);
    EXPECT_NE(after->hash, before->hash);
}

TEST(Fingerprint, NothingWhenTheFileCannotBeReadOrTheReadingIsStopped) {
    const TempFolder folder;
    EXPECT_EQ(FingerprintFile(folder / "missing.aldf"), std::nullopt);
    EXPECT_EQ(FingerprintFile(folder.MakeFolder("map.aldf")), std::nullopt);

    const std::string tree = folder.MakeFile("Familie.aldf", Pattern(700 * 1024));
    int asked = 0;
    EXPECT_EQ(FingerprintFile(tree, [&asked] { return ++asked < 2; }), std::nullopt);
    EXPECT_EQ(asked, 2); // asked before each block, and the second answer ended it
}
