// The exact reset: a last-write time written back to the last part the platform keeps, on every platform.

#include "PrintTimeSet.h"
#include "core/filetime/FileDate.h"
#include "core/platform/Platform.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace morvane;
using namespace morvane::test;

namespace {

// 2024-06-14 08:15:33.7423319 UTC in 100 ns ticks; POSIX keeps 63 ns more, Windows none.
constexpr platform::FileTime kTicks = 133'628'049'337'423'319ULL;
// The extra nanoseconds are what is left below one 100 ns tick, so they must stay under 100. With
// 63 the fraction on disk is 742'331'963 ns: 7'423'319 ticks and 63 ns more.
const std::uint32_t kExtra = platform::NativePathStyle() == platform::PathStyle::Windows ? 0 : 63;

// Looks the file up through FindFile instead of ReadFileTimes, so a check of what was written does
// not rest on the reader being tested.
ExactFileTime OnDisk(const std::string& path) {
    platform::FindData entry;
    EXPECT_TRUE(platform::FindFile(path, entry)) << path;
    return {entry.lastWriteTime, entry.lastWriteExtraNanoseconds};
}

} // namespace

TEST(ExactTime, IsReadWithThePackedTimeAndWrittenBackToTheLastPart) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf");
    ASSERT_EQ(platform::SetLastWriteTime(tree, kTicks, kExtra), 0u);

    const std::optional<FileTimes> read = ReadFileTimes(tree);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->exact, (ExactFileTime{kTicks, kExtra}));
    EXPECT_EQ(read->packed, ReadFileDate(tree));

    // Moves the time on by 98'765.4321 seconds, about 27 hours, so a reset that wrote nothing
    // would show in the last check.
    ASSERT_EQ(platform::SetLastWriteTime(tree, kTicks + 987'654'321'000ULL), 0u);
    ASSERT_EQ(SetTreeFileTime(tree, read->exact), TimeSet::Done);
    EXPECT_EQ(OnDisk(tree), (ExactFileTime{kTicks, kExtra}));
}

TEST(ExactTime, IsRefusedLikeThePackedTimeForAReadOnlyOrMissingFile) {
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Familie.aldf");
    const platform::FileTime later = kTicks + 10'000'000ULL * 3600;
    ASSERT_EQ(platform::SetLastWriteTime(tree, later), 0u);
    ASSERT_TRUE(platform::SetFileAttributes(tree, platform::kReadOnly));

    EXPECT_EQ(SetTreeFileTime(tree, ExactFileTime{kTicks, kExtra}), TimeSet::Failed);
    // The extra is 0 because the time was set above without one. Comparing both parts also catches
    // a refused call that wrote only the nanoseconds.
    EXPECT_EQ(OnDisk(tree), (ExactFileTime{later, 0}));
    EXPECT_EQ(SetTreeFileTime(folder / "missing.aldf", ExactFileTime{kTicks, kExtra}), TimeSet::Failed);
    ASSERT_TRUE(platform::SetFileAttributes(tree, 0)); // so the folder can be removed on Windows
}
