// UTC <-> local file time with the offset in force now, under time zones set through TZ.

#include "core/platform/Platform.h"

#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace morvane::platform {
namespace {

using test::ScopedTimeZone;

constexpr FileTime k2024Odd = 133778673337420000ULL;     // 2024-12-05 10:15:33.742 UTC
constexpr FileTime kJanuary2024 = 133497936000000000ULL; // 2024-01-15 12:00:00 UTC
constexpr FileTime kJuly2024 = 133655184000000000ULL;    // 2024-07-15 12:00:00 UTC

TEST(LocalFileTime, OffsetInForceNowOnBothSides) {
    struct Case {
        const char* zone;
        long winterOffset; // seconds east of UTC
        long summerOffset;
    };
    const Case cases[] = {
        {"UTC0", 0, 0},
        {"<+0530>-5:30", 19800, 19800},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200},
        {"EST5EDT,M3.2.0,M11.1.0", -18000, -14400},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 36000, 39600}, // summer time in January
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone zone(c.zone);
        const long offsetNow = test::OffsetNow();
        ASSERT_TRUE(offsetNow == c.winterOffset || offsetNow == c.summerOffset) << offsetNow;
        const auto shift = static_cast<std::int64_t>(offsetNow) * 10'000'000;

        // January and July lie on either side of a change: both move by today's offset.
        for (const FileTime utc : {kJanuary2024, kJuly2024, k2024Odd}) {
            FileTime localTime = 0, back = 0;
            ASSERT_TRUE(FileTimeToLocalFileTime(utc, localTime));
            EXPECT_EQ(static_cast<std::int64_t>(localTime - utc), shift);
            ASSERT_TRUE(LocalFileTimeToFileTime(localTime, back));
            EXPECT_EQ(back, utc);
        }
    }
}

TEST(LocalFileTime, FailsBelowZero) {
    FileTime out = 0;
    {
        ScopedTimeZone zone("<-05>5");
        EXPECT_FALSE(FileTimeToLocalFileTime(0, out));
        EXPECT_TRUE(LocalFileTimeToFileTime(0, out));
        EXPECT_EQ(out, 18000ULL * 10'000'000);
    }
    {
        ScopedTimeZone zone("<+02>-2");
        EXPECT_FALSE(LocalFileTimeToFileTime(10, out));
        EXPECT_TRUE(FileTimeToLocalFileTime(0, out));
        EXPECT_EQ(out, 7200ULL * 10'000'000);
    }
}

} // namespace
} // namespace morvane::platform
