// The pure date-time rules: month lengths, the clamping encoders, decoding with the half-millisecond
// rule, and the packed file date-time.

#include "core/filetime/DateTimeRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace morvane;

namespace {

constexpr double kMsPerDay = 86'400'000.0;

// A calendar of the test's own, so the sweeps do not check the rules against themselves.
int OwnMonthLength(int y, int m) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kLengths[m - 1];
}

// Visits every day in order. An ASSERT in `visit` ends only that call, so the sweep itself stops at
// the first fatal failure: a broken rule then reports one day, not millions. False when it stopped.
bool ForEachDay(int firstYear, int lastYear, const std::function<void(int, int, int)>& visit) {
    for (int y = firstYear; y <= lastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= OwnMonthLength(y, m); ++d) {
                if (testing::Test::HasFatalFailure()) {
                    return false;
                }
                visit(y, m, d);
            }
        }
    }
    return !testing::Test::HasFatalFailure();
}

std::uint16_t U16(int v) {
    return static_cast<std::uint16_t>(v);
}

} // namespace

TEST(DateTimeRules, MonthLengthFollowsTheGregorianLeapRule) {
    struct Case {
        int year, month, length;
    } const cases[] = {
        {2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},  {2000, 2, 29},  {2100, 2, 28},
        {2023, 4, 30}, {2023, 6, 30}, {2023, 9, 30}, {2023, 11, 30}, {2023, 12, 31}, {9999, 12, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(MonthLength(U16(c.year), U16(c.month)), c.length);
    }
}

TEST(DateTimeRules, DaysInMonthOfUsesThePlainDecodedMonth) {
    struct Case {
        const char* what;
        TDateTime value;
        int length;
    } const cases[] = {
        {"day 0 is in December 1899", 0.0, 31},
        {"29 February 2024 at noon", 45351.5, 29},
        {"1900 is no leap year", 60.0, 28},
        // Within half a millisecond of midnight the value already counts as 1 March.
        {"end of 29 February 2024", 45351.0 + 86'399'999.6 / kMsPerDay, 31},
        {"30 April 2023", 45046.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DaysInMonthOf(c.value), c.length);
    }
}

TEST(DateTimeRules, SafeEncodeDateClampsInItsFixedOrder) {
    struct Case {
        int year, month, day;
        TDateTime expected;
    } const cases[] = {
        {1899, 1, 1, 1.0},
        {1899, 12, 30, 1.0},
        {0, 0, 0, 1.0},
        {1750, 6, 15, 1.0},
        {1899, 12, 31, 1.0},
        {1899, 2, 30, 1.0},
        {1900, 0, 0, 2.0},
        {1900, 2, 29, 60.0},
        {2000, 2, 30, 36585.0},
        {2023, 4, 31, 45046.0},
        {2023, 2, 0, 44958.0},
        {1980, 1, 1, 29221.0},
        {2024, 12, 5, 45631.0},
        {9999, 12, 31, 2958465.0},
        {12000, 13, 40, 2958465.0},
        // The year is clamped before the month, so an overflowing year keeps its month.
        {10000, 1, 1, 2958101.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(SafeEncodeDate(U16(c.year), U16(c.month), U16(c.day)), c.expected);
    }
}

TEST(DateTimeRules, SafeEncodeTimeClampsEachFieldFromAbove) {
    struct Case {
        int hour, minute, second, ms;
        double expectedMs;
    } const cases[] = {
        {0, 0, 0, 0, 0},
        {12, 0, 0, 0, 43'200'000},
        {10, 15, 33, 742, 36'933'742},
        {23, 59, 59, 999, 86'399'999},
        {30, 75, 61, 5000, 86'399'999},
        {24, 0, 0, 0, 82'800'000},
        {0, 60, 0, 0, 3'540'000},
        {0, 0, 0, 1000, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << "." << c.ms);
        const TDateTime t = SafeEncodeTime(U16(c.hour), U16(c.minute), U16(c.second), U16(c.ms));
        EXPECT_EQ(t, c.expectedMs / kMsPerDay);
        EXPECT_LT(t, 1.0);
    }
}

TEST(DateTimeRules, SafeEncodeDateTimeAddsTimeToTheWholeDay) {
    EXPECT_EQ(SafeEncodeDateTime(2024, 12, 5, 23, 55, 55, 0), 45631.0 + 86'155'000.0 / kMsPerDay);
    // Fields out of range in both halves: the date part stays the clamped day.
    EXPECT_EQ(SafeEncodeDateTime(0, 0, 0, 30, 75, 61, 5000), 1.0 + 86'399'999.0 / kMsPerDay);
    EXPECT_EQ(SafeEncodeDateTime(12000, 13, 40, 0, 0, 0, 0), 2958465.0);
}

TEST(DateTimeRules, DecodingTablePlainAndClamped) {
    struct Case {
        const char* what;
        TDateTime value;
        DateFields plainDate;
        DateFields safeDate;
        TimeFields time;
    } const cases[] = {
        {"day 0", 0.0, {1899, 12, 30}, {1899, 12, 31}, {0, 0, 0, 0}},
        {"negative: fraction is time after the day", -1.25, {1899, 12, 29}, {1899, 12, 31}, {6, 0, 0, 0}},
        {"first day", 1.0, {1899, 12, 31}, {1899, 12, 31}, {0, 0, 0, 0}},
        {"1980 at noon", 29221.5, {1980, 1, 1}, {1980, 1, 1}, {12, 0, 0, 0}},
        {"last millisecond", 2958465.0 + 86'399'999.0 / kMsPerDay, {9999, 12, 31}, {9999, 12, 31}, {23, 59, 59, 999}},
        {"limit value", 2958465.99999999, {9999, 12, 31}, {9999, 12, 31}, {23, 59, 59, 999}},
        {"past the last day", 3'000'000.25, {9999, 12, 31}, {9999, 12, 31}, {6, 0, 0, 0}},
        {"1 January 0001", -693593.0, {1, 1, 1}, {1899, 12, 31}, {0, 0, 0, 0}},
        {"at the floor", -693594.0, {0, 0, 0}, {1899, 12, 31}, {0, 0, 0, 0}},
        {"below the floor", -800000.5, {0, 0, 0}, {1899, 12, 31}, {12, 0, 0, 0}},
        // Rounded by the half-millisecond rule onto the floor: the floor, not 31 December of year 0.
        {"0.05 ms above the floor (found by fuzzing)", -693593.99999999942, {0, 0, 0}, {1899, 12, 31}, {0, 0, 0, 0}},
        {"0.6 ms above the floor", -693594.0 + 0.6 / kMsPerDay, {1, 1, 1}, {1899, 12, 31}, {23, 59, 59, 999}},
        // Half a millisecond or less before midnight is already the next day, in both halves.
        {"0.4 ms before midnight", 45351.0 + 86'399'999.6 / kMsPerDay, {2024, 3, 1}, {2024, 3, 1}, {0, 0, 0, 0}},
        {"0.6 ms before midnight", 45351.0 + 86'399'999.4 / kMsPerDay, {2024, 2, 29}, {2024, 2, 29}, {23, 59, 59, 999}},
        {"0.4 ms before 1980", 29221.0 - 0.4 / kMsPerDay, {1980, 1, 1}, {1980, 1, 1}, {0, 0, 0, 0}},
        // 0.503 ms before midnight: the day's 23:59:59.999, in both halves, though the value times the
        // milliseconds of a day comes out at exactly half a millisecond (found by fuzzing).
        {"0.503 ms before midnight", 475138.99999999418, {3200, 11, 17}, {3200, 11, 17}, {23, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeDate(c.value), c.plainDate);
        EXPECT_EQ(SafeDecodeDate(c.value), c.safeDate);
        EXPECT_EQ(DecodeTime(c.value), c.time);
        EXPECT_EQ(SafeDecodeTime(c.value), c.time);
    }
}

TEST(DateTimeRules, EveryDayFrom1899To9999EncodesAndDecodesToItself) {
    TDateTime expected = 1.0; // 31 December 1899
    const auto check = [&expected](int y, int m, int d) {
        const DateFields fields{U16(y), U16(m), U16(d)};
        const TDateTime day = SafeEncodeDate(fields.year, fields.month, fields.day);
        ASSERT_EQ(day, expected) << y << "-" << m << "-" << d;
        ASSERT_EQ(SafeDecodeDate(day), fields) << y << "-" << m << "-" << d;
        // The last millisecond of the day still belongs to it.
        ASSERT_EQ(SafeDecodeDate(day + 86'399'999.0 / kMsPerDay), fields) << y << "-" << m << "-" << d;
        ASSERT_EQ(DaysInMonthOf(day), OwnMonthLength(y, m)) << y << "-" << m << "-" << d;
        expected += 1.0;
    };
    check(1899, 12, 31);
    if (ForEachDay(1900, 9999, check)) {
        EXPECT_EQ(expected, 2958466.0);
    }
}

TEST(DateTimeRules, PackFileDateTable) {
    struct Case {
        const char* what;
        TDateTime value;
        std::uint32_t packed;
    } const cases[] = {
        {"31 December 1979 23:59:59", SafeEncodeDateTime(1979, 12, 31, 23, 59, 59, 999), 0},
        {"1 January 2100", SafeEncodeDate(2100, 1, 1), 0},
        {"first day of the tool", 1.0, 0},
        {"1 January 1980", 29221.0, 33u << 16},
        {"rounds up into 1980", 29221.0 - 0.4 / kMsPerDay, 33u << 16},
        {"odd second and milliseconds dropped", SafeEncodeDateTime(2024, 6, 14, 10, 15, 33, 742),
         (14u + 6 * 32 + 44 * 512) << 16 | (16u + 15 * 32 + 10 * 2048)},
        {"last even second of 2099", SafeEncodeDateTime(2099, 12, 31, 23, 59, 59, 999),
         (31u + 12 * 32 + 119 * 512) << 16 | (29u + 59 * 32 + 23 * 2048)},
        {"1 January 2044", SafeEncodeDate(2044, 1, 1), (33u + 64 * 512) << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<std::uint32_t>(PackFileDate(c.value)), c.packed);
    }
}

TEST(DateTimeRules, UnpackKeepsTheEvenSecondWithZeroMilliseconds) {
    const PackedFileDate packed = PackFileDate(SafeEncodeDateTime(2024, 6, 14, 10, 15, 33, 742));
    EXPECT_EQ(UnpackFileDate(packed), SafeEncodeDateTime(2024, 6, 14, 10, 15, 32, 0));
}

TEST(DateTimeRules, EveryPackedDayFrom1980To2099UnpacksAndPacksToItself) {
    int index = 0;
    const bool swept = ForEachDay(1980, 2099, [&index](int y, int m, int d) {
        // Midnight, the last packed time of the day, and two times that wander through the day.
        const int times[][3] = {
            {0, 0, 0}, {23, 59, 58}, {12, 34, 56}, {index % 24, (index * 7) % 60, (index * 13) % 30 * 2}};
        for (const auto& t : times) {
            const std::uint32_t bits = static_cast<std::uint32_t>(d + m * 32 + (y - 1980) * 512) << 16 |
                                       static_cast<std::uint32_t>(t[2] / 2 + t[1] * 32 + t[0] * 2048);
            const auto packed = static_cast<PackedFileDate>(bits);
            const TDateTime value = UnpackFileDate(packed);
            ASSERT_EQ(value, SafeEncodeDateTime(U16(y), U16(m), U16(d), U16(t[0]), U16(t[1]), U16(t[2]), 0))
                << y << "-" << m << "-" << d << " " << t[0] << ":" << t[1] << ":" << t[2];
            ASSERT_EQ(PackFileDate(value), packed) << y << "-" << m << "-" << d;
            // From 2044 on the top bit makes the value read as "no date".
            ASSERT_EQ(packed < 0, y >= 2044) << y;
        }
        ++index;
    });
    if (swept) {
        EXPECT_EQ(index, 43'830);
    }
}
