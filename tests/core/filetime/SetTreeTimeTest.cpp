// Setting a tree's time: read back afterwards, and written only over the stamp it was given.

#include "PrintTimeSet.h"
#include "core/filetime/FileDate.h"
#include "core/platform/Platform.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

using namespace morvane;
using namespace morvane::test;

namespace {

// 2024-06-14 08:15:33.7423319 UTC in 100 ns ticks.
constexpr platform::FileTime kTicks = 133'628'049'337'423'319ULL;
constexpr platform::FileTime kSecond = 10'000'000;
constexpr platform::FileTime kEarlier = kTicks - 3600 * kSecond;

// The stamp of the file as a reading of it ends.
platform::FileStamp StampRead(const std::string& path) {
    platform::ReadingStamps stamps;
    EXPECT_EQ(platform::ReadFileInBlocks(
                  path, [](std::string_view) { return true; }, &stamps),
              platform::ReadResult::Ok);
    return stamps.after;
}

platform::FileTime OnDisk(const std::string& path) {
    platform::FindData entry;
    EXPECT_TRUE(platform::FindFile(path, entry)) << path;
    return entry.lastWriteTime;
}

} // namespace

// Some file systems take a time-only change and keep nothing of it (seen on a FUSE FAT); coarse ones
// keep the time to their own step, which is no failure.
TEST(SetTreeTime, ATimeTheFileSystemDidNotKeepIsAFailure) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf");
    struct Case {
        const char* fileSystem;
        std::function<platform::FileTime(platform::FileTime)> keeps; // nothing: the time is ignored
        TimeSet result;
    };
    const Case cases[] = {
        {"ignores time-only changes", {}, TimeSet::Failed},
        {"FAT, the even second below", [](platform::FileTime t) { return t - t % (2 * kSecond); }, TimeSet::Done},
        {"FAT, the even second above",
         [](platform::FileTime t) { return (t + 2 * kSecond - 1) / (2 * kSecond) * (2 * kSecond); }, TimeSet::Done},
        {"exFAT, 10 ms", [](platform::FileTime t) { return t - t % 100'000; }, TimeSet::Done},
        {"off by two seconds", [](platform::FileTime t) { return t + 2 * kSecond; }, TimeSet::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        ASSERT_EQ(platform::SetLastWriteTime(tree, kEarlier), 0u);
        const TimeWriter write = [&c](const std::string& path, platform::FileTime utc, std::uint32_t,
                                      const platform::FileStamp* unchangedSince) -> std::uint32_t {
            return c.keeps ? platform::SetLastWriteTime(path, c.keeps(utc), 0, unchangedSince) : 0;
        };
        EXPECT_EQ(SetTreeFileTime(tree, ExactFileTime{kTicks, 0}, nullptr, write), c.result);

        // The packed time of "Pas datum aan" and the default reset the same way.
        ASSERT_EQ(platform::SetLastWriteTime(tree, kEarlier), 0u);
        const PackedFileDate packed = ReadFileDate(tree);
        ASSERT_EQ(platform::SetLastWriteTime(tree, kTicks), 0u);
        EXPECT_EQ(SetTreeFileDate(tree, packed, nullptr, write), c.result);
    }
}

TEST(SetTreeTime, WritesNothingOnceTheFileMovedFromTheStampGiven) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf", "inhoud");
    const platform::FileStamp read = StampRead(tree);
    std::ofstream(ToFsPath(tree), std::ios::app) << " en meer";
    const platform::FileTime saved = OnDisk(tree);

    EXPECT_EQ(SetTreeFileTime(tree, ExactFileTime{kTicks, 0}, &read), TimeSet::FileChanged);
    EXPECT_EQ(OnDisk(tree), saved);

    // Over the stamp of the file as it is now, or without a stamp, the time is written.
    const platform::FileStamp now = StampRead(tree);
    EXPECT_EQ(SetTreeFileTime(tree, ExactFileTime{kTicks, 0}, &now), TimeSet::Done);
    EXPECT_EQ(OnDisk(tree), kTicks);
    EXPECT_EQ(SetTreeFileTime(tree, ExactFileTime{kEarlier, 0}), TimeSet::Done);
    EXPECT_EQ(OnDisk(tree), kEarlier);
}
