// File time <-> calendar fields and MS-DOS date-time: tables that hold on every platform.

#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace morvane::platform {
namespace {

// Reference file times (100 ns ticks since 1601-01-01 UTC), worked out independently of the code under test.
constexpr FileTime k1980 = 119600064000000000ULL;         // 1980-01-01 00:00:00
constexpr FileTime k1979End = 119600063990000000ULL;      // 1979-12-31 23:59:59
constexpr FileTime k2107End = 159992927980000000ULL;      // 2107-12-31 23:59:58
constexpr FileTime k2108 = 159992928000000000ULL;         // 2108-01-01 00:00:00
constexpr FileTime k2024Odd = 133778673337420000ULL;      // 2024-12-05 10:15:33.742
constexpr FileTime k2024Even = 133778673320000000ULL;     // 2024-12-05 10:15:32
constexpr FileTime kLeap1984 = 120913344000000000ULL;     // 1984-02-29 00:00:00
constexpr FileTime kLargestValid = 0x7FFFFFFFFFFFFFFFULL; // 30828-09-14 02:48:05.477

// Packs the year since 1980 from bit 9, the month in bits 5 to 8 and the day in bits 0 to 4:
// 2024-12-05 gives 44 * 512 + 12 * 32 + 5 = 22917. Nothing is checked, so the tests can also build
// dates that do not exist, up to month 15, the most four bits hold.
std::uint16_t DosDate(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Hour from bit 11, minute in bits 5 to 10, and seconds halved in the low five bits. 10:15:33
// gives 20480 + 480 + 16 = 20976, the same as 10:15:32, because the division drops the odd second.
std::uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DosDateTime, ValidRange) {
    struct Case {
        FileTime time; // converted to DOS
        std::uint16_t date, dosTime;
        FileTime back; // the DOS value converted back
    };
    // Both ends of the range, each also with ticks that must be rounded down: one tick past 1980
    // falls back to its start, and 19'999'999 ticks past k2107End is the last tick before k2108,
    // still inside the final two-second step.
    const Case cases[] = {
        {k1980, DosDate(1980, 1, 1), DosTime(0, 0, 0), k1980},
        {k1980 + 1, DosDate(1980, 1, 1), DosTime(0, 0, 0), k1980},
        {k2107End + 19'999'999, DosDate(2107, 12, 31), DosTime(23, 59, 58), k2107End},
        {k2024Odd, DosDate(2024, 12, 5), DosTime(10, 15, 32), k2024Even}, // odd second drops, ms go
        {kLeap1984, DosDate(1984, 2, 29), DosTime(0, 0, 0), kLeap1984},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::uint16_t date = 0, time = 0;
        ASSERT_TRUE(FileTimeToDosDateTime(c.time, date, time));
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.dosTime);
        FileTime back = 0;
        // Converts the expected DOS value, not the one just produced, so each direction is held to
        // the table by itself and two errors cannot cancel out.
        ASSERT_TRUE(DosDateTimeToFileTime(c.date, c.dosTime, back));
        EXPECT_EQ(back, c.back);
    }
    EXPECT_EQ(DosDate(1980, 1, 1), 33); // the layout the helpers above assume
}

TEST(DosDateTime, OutOfRangeOrInvalidFails) {
    std::uint16_t date = 0, time = 0;
    EXPECT_FALSE(FileTimeToDosDateTime(k1979End, date, time));
    EXPECT_FALSE(FileTimeToDosDateTime(k1980 - 1, date, time));
    // 2108 is 128 years after 1980, one more than the seven year bits can hold.
    EXPECT_FALSE(FileTimeToDosDateTime(k2108, date, time));
    EXPECT_FALSE(FileTimeToDosDateTime(0xFFFFFFFFFFFFFFFFULL, date, time));

    struct Case {
        const char* what;
        std::uint16_t date, time;
    };
    // Apart from the all-zero value, each entry has one impossible part and is otherwise valid, so
    // a failure points at a single missing check. The last one sets the two-second count to 30,
    // which fits its five bits but would mean second 60.
    const Case invalid[] = {
        {"zero", 0, 0},
        {"month 0", DosDate(2024, 0, 5), 0},
        {"month 13", DosDate(2024, 13, 5), 0},
        {"month 15", DosDate(2024, 15, 5), 0},
        {"day 0", DosDate(2024, 12, 0), 0},
        {"31 April", DosDate(2024, 4, 31), 0},
        {"29 February 1981", DosDate(1981, 2, 29), 0},
        {"30 February 1984", DosDate(1984, 2, 30), 0},
        {"hour 24", DosDate(2024, 12, 5), DosTime(24, 0, 0)},
        {"minute 60", DosDate(2024, 12, 5), DosTime(10, 60, 0)},
        {"seconds/2 30", DosDate(2024, 12, 5), static_cast<std::uint16_t>(DosTime(10, 15, 0) | 30)},
    };
    for (const Case& c : invalid) {
        SCOPED_TRACE(c.what);
        FileTime out = 42;
        EXPECT_FALSE(DosDateTimeToFileTime(c.date, c.time, out));
    }
}

// Narrows without checking, so impossible fields reach the conversion as given. The weekday is not
// filled in: it is a result, compared only after converting back.
SystemTime Fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    SystemTime st;
    st.year = static_cast<std::uint16_t>(year);
    st.month = static_cast<std::uint16_t>(month);
    st.day = static_cast<std::uint16_t>(day);
    st.hour = static_cast<std::uint16_t>(hour);
    st.minute = static_cast<std::uint16_t>(minute);
    st.second = static_cast<std::uint16_t>(second);
    st.milliseconds = static_cast<std::uint16_t>(ms);
    return st;
}

TEST(SystemTimeConversion, RoundTrip) {
    struct Case {
        SystemTime fields;
        FileTime time;
        // Counted from Sunday as 0: 1601-01-01 was a Monday, so 1.
        int dayOfWeek;
    };
    // Runs from the zero point of file times to the last millisecond of 30827, the last full year.
    // 2000-02-29 is there because a century year divisible by 400 is a leap year.
    const Case cases[] = {
        {Fields(1601, 1, 1), 0, 1},
        {Fields(1970, 1, 1), 116444736000000000ULL, 4},
        {Fields(1984, 2, 29), kLeap1984, 3},
        {Fields(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ULL, 2},
        {Fields(2024, 12, 5, 10, 15, 33, 742), k2024Odd, 4},
        {Fields(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ULL, 5},
        {Fields(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ULL, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        FileTime time = 0;
        ASSERT_TRUE(SystemTimeToFileTime(c.fields, time));
        EXPECT_EQ(time, c.time);
        SystemTime back;
        // A millisecond is 10'000 ticks, so 9'999 is the largest remainder. Rounding up instead of
        // down would carry 9999-12-31 23:59:59.999 into the next year.
        ASSERT_TRUE(FileTimeToSystemTime(c.time + 9'999, back)); // below a millisecond is dropped
        EXPECT_EQ(back.year, c.fields.year);
        EXPECT_EQ(back.month, c.fields.month);
        EXPECT_EQ(back.day, c.fields.day);
        EXPECT_EQ(back.hour, c.fields.hour);
        EXPECT_EQ(back.minute, c.fields.minute);
        EXPECT_EQ(back.second, c.fields.second);
        EXPECT_EQ(back.milliseconds, c.fields.milliseconds);
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek);
    }

    SystemTime last;
    // Converting to fields reaches further than converting from them: this time lies in 30828, a
    // year SystemTimeToFileTime refuses. Its last seven digits, 4'775'807 ticks, are the 477 ms
    // expected below.
    ASSERT_TRUE(FileTimeToSystemTime(kLargestValid, last));
    EXPECT_EQ(last.year, 30828);
    EXPECT_EQ(last.month, 9);
    EXPECT_EQ(last.day, 14);
    EXPECT_EQ(last.milliseconds, 477);
    // One tick more sets the top bit, which makes the value negative when taken as a signed 64-bit
    // number.
    EXPECT_FALSE(FileTimeToSystemTime(kLargestValid + 1, last));
}

TEST(SystemTimeConversion, InvalidFieldsFail) {
    struct Case {
        const char* what;
        SystemTime fields;
    };
    // The years lie just outside 1601 to 30827, and the other fields one step past their limits.
    // 1900 was no leap year, being divisible by 100 but not by 400, and second 60 is refused
    // because leap seconds have no place here.
    const Case cases[] = {
        {"year 1600", Fields(1600, 12, 31)},
        {"year 30828", Fields(30828, 1, 1)},
        {"month 0", Fields(2024, 0, 1)},
        {"month 13", Fields(2024, 13, 1)},
        {"day 0", Fields(2024, 1, 0)},
        {"31 April", Fields(2024, 4, 31)},
        {"29 February 1900", Fields(1900, 2, 29)},
        {"30 February 2000", Fields(2000, 2, 30)},
        {"hour 24", Fields(2024, 1, 1, 24)},
        {"minute 60", Fields(2024, 1, 1, 0, 60)},
        {"second 60", Fields(2024, 1, 1, 0, 0, 60)},
        {"millisecond 1000", Fields(2024, 1, 1, 0, 0, 0, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileTime out = 0;
        EXPECT_FALSE(SystemTimeToFileTime(c.fields, out));
    }
}

} // namespace
} // namespace morvane::platform
