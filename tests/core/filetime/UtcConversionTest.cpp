// Local date-time values to UTC file times and back, under several time zones. Both directions use
// the offset in force now, so they are exact inverses whatever the date.

#include "core/filetime/DateTimeRules.h"

#include "tests/support/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace morvane;
using namespace morvane::test;

namespace {

const char* const kZones[] = {
    "UTC0",
    "CET-1CEST,M3.5.0,M10.5.0/3",
    "EST5EDT,M3.2.0,M11.1.0",
    "<+0530>-5:30",              // half-hour offset
    "NST3:30NDT,M3.2.0,M11.1.0", // half-hour offset with daylight saving
    "<+14>-14",                  // far east: local date differs from the UTC date for most of the day
};

class UtcConversion : public testing::TestWithParam<const char*> {
protected:
    ScopedTimeZone zone_{GetParam()};
};

// File time, UTC, of a wall-clock time shifted by the offset in force now.
FileTime ExpectedUtc(int y, int m, int d, int hh, int mm, int ss, int ms) {
    const std::int64_t seconds = WallSeconds(y, m, d, hh, mm, ss) - OffsetNow() + kEpochDifference;
    return static_cast<FileTime>(seconds * kTicksPerSecond + ms * 10'000LL);
}

} // namespace

TEST_P(UtcConversion, UsesTheOffsetInForceNowForEveryDate) {
    struct Case {
        int y, m, d, hh, mm, ss, ms;
    } const cases[] = {
        {1980, 1, 1, 0, 0, 0, 0},      {2024, 7, 1, 12, 0, 0, 0},
        {2024, 12, 5, 23, 55, 55, 0},  {2024, 3, 31, 2, 30, 0, 0}, // no such wall time in CET
        {2024, 10, 27, 2, 30, 0, 500},                             // twice in CET
        {1899, 12, 31, 0, 0, 0, 0},    {9999, 12, 31, 23, 59, 59, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.hh << ":" << c.mm);
        const TDateTime value = SafeEncodeDateTime(static_cast<std::uint16_t>(c.y), static_cast<std::uint16_t>(c.m),
                                                   static_cast<std::uint16_t>(c.d), static_cast<std::uint16_t>(c.hh),
                                                   static_cast<std::uint16_t>(c.mm), static_cast<std::uint16_t>(c.ss),
                                                   static_cast<std::uint16_t>(c.ms));
        const FileTime utc = DateTimeToUtcFileTime(value);
        EXPECT_EQ(utc, ExpectedUtc(c.y, c.m, c.d, c.hh, c.mm, c.ss, c.ms));
        EXPECT_EQ(FileTimeToLocalDateTime(utc), value);
    }
}

TEST_P(UtcConversion, ValuesOutsideTheRangeAreClampedBeforeConverting) {
    EXPECT_EQ(DateTimeToUtcFileTime(0.0), DateTimeToUtcFileTime(1.0));
    EXPECT_EQ(DateTimeToUtcFileTime(-5000.75), DateTimeToUtcFileTime(1.75));
    EXPECT_EQ(DateTimeToUtcFileTime(1e9), DateTimeToUtcFileTime(2958465.0));
}

TEST_P(UtcConversion, WholeMillisecondValuesRoundTripExactly) {
    // A stride through the whole range with a time of day that differs from day to day.
    int checked = 0;
    for (std::int64_t day = 1; day <= 2958465; day += 997) {
        const auto ms = static_cast<std::uint32_t>((day * 7'777'777) % 86'400'000);
        const TDateTime value =
            static_cast<TDateTime>(day) +
            SafeEncodeTime(static_cast<std::uint16_t>(ms / 3'600'000), static_cast<std::uint16_t>(ms / 60'000 % 60),
                           static_cast<std::uint16_t>(ms / 1'000 % 60), static_cast<std::uint16_t>(ms % 1'000));
        ASSERT_EQ(FileTimeToLocalDateTime(DateTimeToUtcFileTime(value)), value) << "day " << day << " ms " << ms;
        ++checked;
    }
    EXPECT_GT(checked, 2900);
}

INSTANTIATE_TEST_SUITE_P(Zones, UtcConversion, testing::ValuesIn(kZones));
