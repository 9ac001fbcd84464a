#include "core/filetime/DateTimeRules.h"

#include "core/platform/Calendar.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Day 0 of TDateTime (30 December 1899) counted from 1 January 1970.
constexpr std::int64_t kUnixDayOfDay0 = -25'569;
// At or below this day every date field decodes as 0 (1 January 0001 and earlier).
constexpr std::int64_t kDecodeFloorDay = -693'594;
// 31 December 9999; decoding never goes past it.
constexpr std::int64_t kDecodeCeilingDay = 2'958'465;
// Beyond this many days there is no fraction left in a double, nor room in the whole days.
constexpr TDateTime kSplitLimit = 1.0e15;

// The encoders' date clamps, in their fixed order: nothing before 31 December 1899, nothing after
// 31 December 9999, impossible days cut to the month's last day.
DateFields ClampDate(DateFields f) {
    f.year = std::clamp<std::uint16_t>(f.year, 1899, 9999);
    f.month = std::clamp<std::uint16_t>(f.month, 1, 12);
    if (f.year == 1899 && f.month < 12) {
        f.month = 12;
    }
    const auto length = static_cast<std::uint16_t>(MonthLength(f.year, f.month));
    f.day = std::clamp<std::uint16_t>(f.day, 1, length);
    if (f.year == 1899 && f.month == 12) {
        f.day = 31;
    }
    return f;
}

TimeFields ClampTime(TimeFields f) {
    f.hour = std::min<std::uint16_t>(f.hour, 23);
    f.minute = std::min<std::uint16_t>(f.minute, 59);
    f.second = std::min<std::uint16_t>(f.second, 59);
    f.millisecond = std::min<std::uint16_t>(f.millisecond, 999);
    return f;
}

TDateTime EncodeValidDate(const DateFields& f) {
    return static_cast<TDateTime>(calendar::DaysFromCivil(f.year, f.month, f.day) - kUnixDayOfDay0);
}

// A value rounded to the nearest millisecond (halves away from zero): its whole days (the sign of
// the value) and the milliseconds into the last of them (of its magnitude: a negative value's
// fraction is a time after its day). Both decoders take theirs from here, so a value a hair from
// half a millisecond before midnight cannot be given the day before and the time 00:00 of the day
// after. The fraction is rounded on its own, where the double holds it to far below a millisecond.
struct RoundedValue {
    std::int64_t days = 0;
    std::int64_t milliseconds = 0;
};
RoundedValue Rounded(TDateTime value) {
    const TDateTime magnitude = std::fabs(value);
    const TDateTime whole = std::floor(magnitude);
    RoundedValue rounded{static_cast<std::int64_t>(whole),
                         std::llround((magnitude - whole) * static_cast<TDateTime>(kMsPerDay))};
    if (rounded.milliseconds == kMsPerDay) {
        ++rounded.days;
        rounded.milliseconds = 0;
    }
    if (value < 0) {
        rounded.days = -rounded.days;
    }
    return rounded;
}

} // namespace

bool IsLeapYear(std::uint16_t year) {
    return calendar::IsLeapYear(year);
}

int MonthLength(std::uint16_t year, std::uint16_t month) {
    // Callers give months 1..12; anything else is kept inside the table rather than read past it.
    return calendar::MonthLength(year, std::clamp<int>(month, 1, 12));
}

int DaysInMonthOf(TDateTime value) {
    const DateFields f = DecodeDate(value);
    return MonthLength(f.year, f.month);
}

TDateTime SafeEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    return EncodeValidDate(ClampDate({year, month, day}));
}

TDateTime SafeEncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond) {
    const TimeFields f = ClampTime({hour, minute, second, millisecond});
    const std::int64_t ms = f.hour * 3'600'000LL + f.minute * 60'000LL + f.second * 1'000LL + f.millisecond;
    return static_cast<TDateTime>(ms) / static_cast<TDateTime>(kMsPerDay);
}

TDateTime SafeEncodeDateTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond) {
    const TDateTime d = SafeEncodeDate(year, month, day);
    const TDateTime t = SafeEncodeTime(hour, minute, second, millisecond);
    // The date part never borrows from the time part, whatever the signs.
    return std::trunc(d) + (t - std::trunc(t));
}

DateFields DecodeDate(TDateTime value) {
    std::int64_t day = kDecodeCeilingDay;
    if (std::fabs(value) < kSplitLimit) {
        day = std::min(Rounded(value).days, kDecodeCeilingDay);
    } else if (!(value > 0)) { // far before year 1, or NaN
        return {};
    }
    // Tested after rounding, so a value that rounds onto the floor decodes as the floor does.
    if (day <= kDecodeFloorDay) {
        return {};
    }
    const calendar::CivilDate date = calendar::CivilFromDays(day + kUnixDayOfDay0);
    return {static_cast<std::uint16_t>(date.year), static_cast<std::uint16_t>(date.month),
            static_cast<std::uint16_t>(date.day)};
}

TimeFields DecodeTime(TDateTime value) {
    // Far outside any date (or NaN) there is no meaningful time of day.
    if (!(std::fabs(value) < kSplitLimit)) {
        return {};
    }
    const std::int64_t ms = Rounded(value).milliseconds;
    return {static_cast<std::uint16_t>(ms / 3'600'000), static_cast<std::uint16_t>(ms / 60'000 % 60),
            static_cast<std::uint16_t>(ms / 1'000 % 60), static_cast<std::uint16_t>(ms % 1'000)};
}

DateFields SafeDecodeDate(TDateTime value) {
    return ClampDate(DecodeDate(value));
}

TimeFields SafeDecodeTime(TDateTime value) {
    return ClampTime(DecodeTime(value));
}

PackedFileDate PackFileDate(TDateTime value) {
    const DateFields d = DecodeDate(value);
    if (d.year < 1980 || d.year > 2099) {
        return 0;
    }
    const TimeFields t = DecodeTime(value);
    const std::uint32_t date = d.day + d.month * 32u + (d.year - 1980u) * 512u;
    const std::uint32_t time = t.second / 2u + t.minute * 32u + t.hour * 2048u;
    // From 2044 on the top bit is set: the signed value is negative, which reads as "no date".
    return static_cast<PackedFileDate>(date << 16 | time);
}

TDateTime UnpackFileDate(PackedFileDate packed) {
    const auto bits = static_cast<std::uint32_t>(packed);
    const auto field = [bits](int shift, std::uint32_t mask) {
        return static_cast<std::uint16_t>(bits >> shift & mask);
    };
    const TDateTime time =
        SafeEncodeTime(field(11, 0x1F), field(5, 0x3F), static_cast<std::uint16_t>(2 * field(0, 0x1F)), 0);
    const TDateTime date =
        SafeEncodeDate(static_cast<std::uint16_t>(1980 + field(25, 0x7F)), field(21, 0x0F), field(16, 0x1F));
    return date + time;
}

TDateTime FileTimeToLocalDateTime(const FileTime& utc) {
    platform::SystemTime st;
    st.year = 1899;
    st.month = 12;
    st.day = 31;
    FileTime local = 0;
    if (platform::FileTimeToLocalFileTime(utc, local)) {
        // A failure here leaves whatever fields it gave; the clamps below keep them valid.
        platform::FileTimeToSystemTime(local, st);
    }
    return SafeEncodeDateTime(st.year, st.month, st.day, st.hour, st.minute, st.second, st.milliseconds);
}

FileTime DateTimeToUtcFileTime(TDateTime value) {
    const DateFields d = SafeDecodeDate(value);
    const TimeFields t = SafeDecodeTime(value);
    platform::SystemTime st;
    st.year = d.year;
    st.month = d.month;
    st.day = d.day;
    st.hour = t.hour;
    st.minute = t.minute;
    st.second = t.second;
    st.milliseconds = t.millisecond;
    FileTime local = 0;
    FileTime utc = 0;
    if (!platform::SystemTimeToFileTime(st, local) || !platform::LocalFileTimeToFileTime(local, utc)) {
        return 0;
    }
    return utc;
}

} // namespace morvane
