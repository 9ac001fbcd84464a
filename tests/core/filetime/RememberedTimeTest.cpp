// A tree's time as one read gives it: file, packed time and the editors' value belong together.

#include "core/filetime/RememberedTime.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace morvane::test {
namespace {

TEST(RememberedTime, OneReadGivesFilePackedTimeAndValueTogether) {
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const TempFolder folder;
    const std::string tree = folder.MakeFile("Jansen.aldf", "tree");
    // 10:15:33.742 on the wall clock: the packed time keeps the even second below.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {WallSeconds(2024, 3, 5, 10, 15, 33) - OffsetNow(), 742'000'000}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, tree.c_str(), times, 0));

    const std::optional<RememberedTime> read = RememberedTime::Read(tree);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->file(), tree);
    EXPECT_EQ(read->packed(), PackFileDate(SafeEncodeDateTime(2024, 3, 5, 10, 15, 32, 0)));
    EXPECT_EQ(read->value(), SafeEncodeDateTime(2024, 3, 5, 10, 15, 32, 0));

    // Nothing to remember: no half-set value.
    EXPECT_FALSE(RememberedTime::Read(folder / "missing.aldf").has_value());
    EXPECT_FALSE(RememberedTime::Read(folder.Path()).has_value());
    const RememberedTime none;
    EXPECT_EQ(none.file(), "");
    EXPECT_EQ(none.packed(), 0);
    EXPECT_EQ(none.value(), 0.0);
}

} // namespace
} // namespace morvane::test
