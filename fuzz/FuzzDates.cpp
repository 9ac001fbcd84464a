// Any double through the date-time rules, any integers through the calendar conversions.
//
// Input (little-endian, missing bytes read as zero):
//   0..7   a TDateTime (the bits of a double)
//   8..15  a file time
//   16..31 calendar fields: year, month, day of week, day, hour, minute, second, milliseconds
//   32..35 a packed file date
//   36..39 an MS-DOS date and time
//   40..47 a day number (days from 1970-01-01)
//
// Every result is held to what the headers promise: decoded fields lie in range, clamped values
// lie within 31 December 1899 .. 31 December 9999, valid fields survive an encode and a decode,
// and failures are reported the way the platform header says.

#include "core/filetime/DateTimeRules.h"
#include "core/platform/Calendar.h"
#include "core/platform/Platform.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace morvane;

namespace {

constexpr TDateTime kFirst = 1.0;                // 31 December 1899
constexpr TDateTime kLastDay = 2'958'465.0;      // 31 December 9999
constexpr TDateTime kOneMs = 1.0 / 86'400'000.0; // in days
constexpr std::uint64_t kTicksPerMs = 10'000;    // file-time ticks
constexpr std::uint64_t kTicksPerDay = 864'000'000'000;
constexpr std::int64_t kMaxFileTime = INT64_MAX;

[[noreturn]] void Fail(const char* what, double value) {
    std::fprintf(stderr, "fuzz_dates: %s (%.17g)\n", what, value);
    std::abort();
}

void Check(bool ok, const char* what, double value = 0) {
    if (!ok) {
        Fail(what, value);
    }
}

template <typename T> T Take(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    unsigned char bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && offset + i < size; ++i) {
        bytes[i] = data[offset + i];
    }
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Written out again, not taken from the code under test.
bool Leap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysIn(std::int64_t y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}
bool ValidDate(std::int64_t y, int m, int d) {
    return m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}
bool ValidTime(int h, int mi, int s, int ms) {
    return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}
bool InRuleRange(const DateFields& f) {
    return ValidDate(f.year, f.month, f.day) && f.year <= 9999 &&
           (f.year >= 1900 || (f.year == 1899 && f.month == 12 && f.day == 31));
}
bool SameTime(const TimeFields& t, int h, int mi, int s, int ms) {
    return t.hour == h && t.minute == mi && t.second == s && t.millisecond == ms;
}

void CheckDouble(TDateTime v) {
    const DateFields d = DecodeDate(v);
    const TimeFields t = DecodeTime(v);
    Check(ValidTime(t.hour, t.minute, t.second, t.millisecond), "DecodeTime gave a time out of range", v);
    // The floor is tested after rounding to the millisecond. Within a hair of that rounding's edge a
    // double cannot tell the side a value is on, and either answer is right; elsewhere only one is.
    const double aboveFloor = v + 693'594.0 - kOneMs / 2;
    const bool validDate = ValidDate(d.year, d.month, d.day) && d.year >= 1 && d.year <= 9999;
    if (aboveFloor > 1e-9) {
        Check(validDate, "DecodeDate gave no valid date above its floor", v);
    } else if (aboveFloor < -1e-9 || std::isnan(v)) {
        Check(d == DateFields{}, "DecodeDate at or below its floor (or NaN) is not 0, 0, 0", v);
    } else {
        Check(validDate || d == DateFields{}, "DecodeDate at its floor gave neither a date nor 0, 0, 0", v);
    }

    const DateFields sd = SafeDecodeDate(v);
    const TimeFields st = SafeDecodeTime(v);
    Check(InRuleRange(sd), "SafeDecodeDate left the rules' range", v);
    Check(st == t, "SafeDecodeTime differs from DecodeTime for a time in range", v);
    if (InRuleRange(d)) {
        Check(sd == d, "SafeDecodeDate clamped a date in range", v);
    }

    // Inside the rules' range a decode and an encode give the value back to the millisecond; the
    // last half millisecond of 9999 is left out, as decoding stops at its last millisecond.
    if (v >= kFirst && v < kLastDay + 1.0 - kOneMs) {
        const TDateTime back = SafeEncodeDateTime(d.year, d.month, d.day, t.hour, t.minute, t.second, t.millisecond);
        Check(std::fabs(back - v) <= kOneMs * 0.5 + 1e-9, "decode then encode moved the value", v);
        const FileTime utc = DateTimeToUtcFileTime(v);
        Check(utc != 0, "DateTimeToUtcFileTime failed inside the rules' range", v);
        Check(FileTimeToLocalDateTime(utc) == back, "a value does not survive a trip through a file time", v);
    } else {
        DateTimeToUtcFileTime(v); // only must not fail badly
    }

    const PackedFileDate packed = PackFileDate(v);
    if (d.year < 1980 || d.year > 2099) {
        Check(packed == 0, "PackFileDate of a year outside 1980..2099 is not 0", v);
    } else {
        const TDateTime unpacked = UnpackFileDate(packed);
        Check(DecodeDate(unpacked) == d, "a packed date does not unpack to its day", v);
        Check(SameTime(DecodeTime(unpacked), t.hour, t.minute, t.second / 2 * 2, 0),
              "a packed time does not unpack to its even second", v);
        Check(PackFileDate(unpacked) == packed, "unpack then pack changed a packed date", v);
    }
}

void CheckFields(const std::uint16_t f[8]) {
    const std::uint16_t year = f[0], month = f[1], day = f[3], hour = f[4], minute = f[5], second = f[6], ms = f[7];
    const TDateTime date = SafeEncodeDate(year, month, day);
    const TDateTime time = SafeEncodeTime(hour, minute, second, ms);
    const TDateTime both = SafeEncodeDateTime(year, month, day, hour, minute, second, ms);
    Check(date >= kFirst && date <= kLastDay && date == std::trunc(date), "SafeEncodeDate left the range", date);
    Check(time >= 0.0 && time < 1.0, "SafeEncodeTime is no time of day", time);
    Check(both >= kFirst && both < kLastDay + 1.0 && std::trunc(both) == date, "SafeEncodeDateTime left its day", both);
    // Clamping is idempotent: what an encode gives decodes to fields that encode to it again.
    const DateFields back = DecodeDate(date);
    Check(SafeEncodeDate(back.year, back.month, back.day) == date, "clamped date fields do not encode again", date);
    if (InRuleRange({year, month, day}) && ValidTime(hour, minute, second, ms)) {
        Check(DecodeDate(both) == DateFields{year, month, day}, "valid date fields do not survive", both);
        Check(SameTime(DecodeTime(both), hour, minute, second, ms), "valid time fields do not survive", both);
    }
}

void CheckPacked(PackedFileDate packed) {
    const auto bits = static_cast<std::uint32_t>(packed);
    const TDateTime v = UnpackFileDate(packed);
    Check(v >= kFirst && v < kLastDay + 1.0, "UnpackFileDate left the range", v);
    const int year = 1980 + static_cast<int>(bits >> 25), month = bits >> 21 & 0xF, day = bits >> 16 & 0x1F;
    const int hour = bits >> 11 & 0x1F, minute = bits >> 5 & 0x3F, second = 2 * (bits & 0x1F);
    if (year <= 2099 && ValidDate(year, month, day) && ValidTime(hour, minute, second, 0)) {
        Check(PackFileDate(v) == packed, "a valid packed date does not survive unpack and pack", v);
    }
    // Clamped fields pack again, losing at most the odd second a clamp to 59 left.
    const PackedFileDate again = PackFileDate(v);
    Check(again == 0 || std::fabs(UnpackFileDate(again) - v) <= 1000 * kOneMs + 1e-9,
          "a clamped unpacked date does not pack again", v);
}

void CheckFileTime(FileTime time) {
    platform::SystemTime st;
    const bool split = platform::FileTimeToSystemTime(time, st);
    Check(split == (time <= static_cast<FileTime>(kMaxFileTime)),
          "FileTimeToSystemTime failed otherwise than documented", static_cast<double>(time));
    if (split) {
        Check(ValidDate(st.year, st.month, st.day) && ValidTime(st.hour, st.minute, st.second, st.milliseconds) &&
                  st.year >= 1601 && st.dayOfWeek < 7,
              "FileTimeToSystemTime gave invalid fields", static_cast<double>(time));
        FileTime joined = 0;
        const bool ok = platform::SystemTimeToFileTime(st, joined);
        Check(ok == (st.year <= 30827), "fields of a file time are refused", static_cast<double>(time));
        if (ok) {
            Check(joined == time - time % kTicksPerMs, "file time -> fields -> file time moved",
                  static_cast<double>(time));
        }
        if (time <= static_cast<FileTime>(kMaxFileTime) - kTicksPerDay) {
            platform::SystemTime next;
            platform::FileTimeToSystemTime(time + kTicksPerDay, next);
            Check(next.dayOfWeek == (st.dayOfWeek + 1) % 7, "the day of the week does not advance by one",
                  static_cast<double>(time));
        }
    }

    std::uint16_t dosDate = 0, dosTime = 0;
    const bool dos = platform::FileTimeToDosDateTime(time, dosDate, dosTime);
    Check(dos == (split && st.year >= 1980 && st.year <= 2107),
          "FileTimeToDosDateTime failed otherwise than documented", static_cast<double>(time));
    if (dos) {
        FileTime back = 0;
        Check(platform::DosDateTimeToFileTime(dosDate, dosTime, back) && back == time - time % (2'000 * kTicksPerMs),
              "file time -> MS-DOS -> file time is not the time to the even second", static_cast<double>(time));
    }

    // A UTC file time whose local day lies in the rules' range survives a trip through TDateTime.
    const TDateTime local = FileTimeToLocalDateTime(time);
    Check(local >= kFirst && local < kLastDay + 1.0, "FileTimeToLocalDateTime left the range", local);
    FileTime localTime = 0;
    platform::SystemTime lst;
    if (platform::FileTimeToLocalFileTime(time, localTime) && platform::FileTimeToSystemTime(localTime, lst) &&
        InRuleRange({lst.year, lst.month, lst.day})) {
        Check(DateTimeToUtcFileTime(local) == time - time % kTicksPerMs, "a file time does not survive a TDateTime",
              static_cast<double>(time));
    }
}

void CheckSystemTime(const std::uint16_t f[8]) {
    platform::SystemTime st;
    st.year = f[0];
    st.month = f[1];
    st.dayOfWeek = f[2];
    st.day = f[3];
    st.hour = f[4];
    st.minute = f[5];
    st.second = f[6];
    st.milliseconds = f[7];
    FileTime time = 0;
    const bool ok = platform::SystemTimeToFileTime(st, time);
    const bool valid = st.year >= 1601 && st.year <= 30827 && ValidDate(st.year, st.month, st.day) &&
                       ValidTime(st.hour, st.minute, st.second, st.milliseconds);
    Check(ok == valid, "SystemTimeToFileTime accepts otherwise than documented", st.year);
    if (ok) {
        platform::SystemTime back;
        Check(platform::FileTimeToSystemTime(time, back) && back.year == st.year && back.month == st.month &&
                  back.day == st.day && back.hour == st.hour && back.minute == st.minute && back.second == st.second &&
                  back.milliseconds == st.milliseconds,
              "fields -> file time -> fields moved", st.year);
    }
}

void CheckDos(std::uint16_t dosDate, std::uint16_t dosTime) {
    FileTime time = 0;
    const bool ok = platform::DosDateTimeToFileTime(dosDate, dosTime, time);
    const bool valid = ValidDate(1980 + (dosDate >> 9), dosDate >> 5 & 0xF, dosDate & 0x1F) &&
                       ValidTime(dosTime >> 11, dosTime >> 5 & 0x3F, 2 * (dosTime & 0x1F), 0);
    Check(ok == valid, "DosDateTimeToFileTime accepts otherwise than documented", dosDate);
    if (ok) {
        std::uint16_t date = 0, timeOfDay = 0;
        Check(platform::FileTimeToDosDateTime(time, date, timeOfDay) && date == dosDate && timeOfDay == dosTime,
              "MS-DOS -> file time -> MS-DOS moved", dosDate);
    }
}

// Days and years far enough from the ends of 64 bits that the day count itself fits.
void CheckCivil(std::int64_t n, const std::uint16_t f[8]) {
    n %= std::int64_t{1} << 58;
    const calendar::CivilDate c = calendar::CivilFromDays(n);
    Check(ValidDate(c.year, c.month, c.day), "CivilFromDays gave no valid date", static_cast<double>(n));
    Check(calendar::DaysFromCivil(c.year, c.month, c.day) == n, "days -> date -> days moved", static_cast<double>(n));
    const calendar::CivilDate next = calendar::CivilFromDays(n + 1);
    const bool lastOfMonth = c.day == DaysIn(c.year, c.month);
    const bool stepped = lastOfMonth
                             ? next.day == 1 && (c.month == 12 ? next.month == 1 && next.year == c.year + 1
                                                               : next.month == c.month + 1 && next.year == c.year)
                             : next.day == c.day + 1 && next.month == c.month && next.year == c.year;
    Check(stepped, "the next day number is not the next calendar day", static_cast<double>(n));

    // A year near the day number's, with the month and day of the fields when they are valid.
    const std::int64_t year = n / 366 + static_cast<std::int16_t>(f[0]);
    const int month = f[1] % 12 + 1;
    const int day = f[3] % DaysIn(year, month) + 1;
    const calendar::CivilDate back = calendar::CivilFromDays(calendar::DaysFromCivil(year, month, day));
    Check(back.year == year && back.month == month && back.day == day, "date -> days -> date moved",
          static_cast<double>(year));
    Check(calendar::MonthLength(year, month) == DaysIn(year, month), "MonthLength differs from the leap rule",
          static_cast<double>(year));
    Check(calendar::IsValidDateTime(year, f[1], f[3], f[4], f[5], f[6], f[7]) ==
              (ValidDate(year, f[1], f[3]) && ValidTime(f[4], f[5], f[6], f[7])),
          "IsValidDateTime differs from the calendar", static_cast<double>(year));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with an offset, so the UTC <-> local steps move something; a zone set by the caller wins.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint16_t fields[8];
    for (int i = 0; i < 8; ++i) {
        fields[i] = Take<std::uint16_t>(data, size, 16 + 2 * i);
    }
    CheckDouble(Take<double>(data, size, 0));
    CheckFields(fields);
    CheckFileTime(Take<std::uint64_t>(data, size, 8));
    CheckSystemTime(fields);
    CheckPacked(Take<std::int32_t>(data, size, 32));
    CheckDos(Take<std::uint16_t>(data, size, 36), Take<std::uint16_t>(data, size, 38));
    CheckCivil(Take<std::int64_t>(data, size, 40), fields);
    return 0;
}
