#pragma once

// The date-time rules. Every time Morvane shows, remembers, composes or writes passes through here.
//
// TDateTime: local time as a double; the whole part counts days from 30 December 1899 (day 0),
// the fraction is the time of day. The rules only produce values from 1.0 (31 December 1899)
// to the last millisecond of 31 December 9999.
//
// Packed file date-time: MS-DOS date (high 16 bits) and time (low 16 bits), local time, two-second
// resolution, carried as a signed 32-bit value: negative means "no date" (so 2044 and later read
// as no date).
//
// Calendar fields are unsigned 16-bit; larger integers handed over are cut to their low 16 bits.
// Fields are clamped into range, never rejected.

#include "core/platform/Platform.h"

#include <cstdint>

namespace morvane {

using TDateTime = double;
using PackedFileDate = std::int32_t;
using platform::FileTime;

struct DateFields {
    std::uint16_t year = 0, month = 0, day = 0;
    friend bool operator==(const DateFields&, const DateFields&) = default;
};
struct TimeFields {
    std::uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const TimeFields&, const TimeFields&) = default;
};

bool IsLeapYear(std::uint16_t year);
int MonthLength(std::uint16_t year, std::uint16_t month);
int DaysInMonthOf(TDateTime value);

TDateTime SafeEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime SafeEncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond);
TDateTime SafeEncodeDateTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond);

// Plain decoding, with the half-millisecond rule; no clamps (a value at or below -693594 after that
// rule gives 0, 0, 0).
DateFields DecodeDate(TDateTime value);
TimeFields DecodeTime(TDateTime value);

// Plain decoding followed by the clamps of the encoders.
DateFields SafeDecodeDate(TDateTime value);
TimeFields SafeDecodeTime(TDateTime value);

// 0 for years outside 1980..2099.
PackedFileDate PackFileDate(TDateTime value);
TDateTime UnpackFileDate(PackedFileDate packed);

// UTC file time -> local date-time value; 31 December 1899 00:00 (1.0) when the conversion fails.
TDateTime FileTimeToLocalDateTime(const FileTime& utc);
// Local date-time value -> UTC file time; 0 when a conversion fails.
FileTime DateTimeToUtcFileTime(TDateTime value);

} // namespace morvane
