// The content fingerprint of real files, on every platform.

#include "core/filetime/Fingerprint.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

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
    EXPECT_EQ(FingerprintFile(folder.MakeFile("empty.aldf")).value().fingerprint,
              (ContentFingerprint{0, 0x2D06800538D394C2ULL}));
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{240}, std::size_t{256 * 1024 - 1}, std::size_t{256 * 1024},
          std::size_t{256 * 1024 + 1}, std::size_t{3 * 256 * 1024 + 17}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        const std::string tree = folder.MakeFile("Familie.aldf", bytes);
        EXPECT_EQ(FingerprintFile(tree).value().fingerprint,
                  (ContentFingerprint{size, XXH3_64bits(bytes.data(), bytes.size())}));
    }
}

TEST(Fingerprint, ChangesWithOneByteAndStaysWithTheSameContents) {
    const TempFolder folder;
    std::string bytes = Pattern(600 * 1024);
    const std::string tree = folder.MakeFile("Familie.aldf", bytes);
    const ContentFingerprint before = FingerprintFile(tree).value().fingerprint;

    // Written anew with the same bytes (a save without an edit): the same.
    WriteBytes(tree, bytes);
    EXPECT_EQ(FingerprintFile(tree).value().fingerprint, before);

    // One byte in the last block, the size unchanged: different.
    bytes[bytes.size() - 5] = static_cast<char>(bytes[bytes.size() - 5] ^ 0x01);
    WriteBytes(tree, bytes);
    const ContentFingerprint after = FingerprintFile(tree).value().fingerprint;
    EXPECT_EQ(after.size, before.size);
    EXPECT_NE(after.hash, before.hash);
}

// Another program may save while the tree is read: such a reading is void, whatever bytes it got,
// as is one begun after the time it is to stand for had moved.
TEST(Fingerprint, AReadingTheFileChangedUnderIsVoid) {
    const TempFolder folder;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change; // made between the first block and the second
    };
    const Case cases[] = {
        {"nothing", {}},
        {"bytes appended", [](const std::string& tree) { std::ofstream(ToFsPath(tree), std::ios::app) << "x"; }},
        {"its attributes, so its change time only",
         [](const std::string& tree) {
             ASSERT_TRUE(platform::SetFileAttributes(tree, platform::kReadOnly));
             ASSERT_TRUE(platform::SetFileAttributes(tree, platform::kArchive));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tree = folder.MakeFile(std::to_string(++n) + ".aldf", Pattern(600 * 1024));
        const ExactFileTime remembered = ReadFileTimes(tree).value().exact;
        // The change time has the clock's coarse steps: one passes before the change is made.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int blocks = 0;
        const std::optional<ContentReading> reading = FingerprintFile(tree, [&] {
            if (++blocks == 1 && c.change) {
                c.change(tree);
            }
            return true;
        });
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->Steady(), !c.change);
        EXPECT_EQ(reading->BelongsTo(remembered), !c.change);
        if (!c.change) {
            // The stamps are the file's own.
            EXPECT_EQ(reading->stamps.before.size, 600u * 1024);
            EXPECT_EQ(reading->stamps.before.lastWriteTime, remembered.ticks);
            // Read again after the time moved: steady, but no longer the contents of the time remembered.
            ASSERT_EQ(platform::SetLastWriteTime(tree, remembered.ticks + 10'000'000), 0u);
            const std::optional<ContentReading> later = FingerprintFile(tree);
            ASSERT_TRUE(later);
            EXPECT_TRUE(later->Steady());
            EXPECT_FALSE(later->BelongsTo(remembered));
            EXPECT_EQ(later->fingerprint, reading->fingerprint);
        }
    }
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
