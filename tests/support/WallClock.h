#pragma once

// What the rule "the offset in force now" expects, worked out without the code under test, on every
// platform: the offset from localtime_r on POSIX, from GetTimeZoneInformation on Windows.

#include <chrono>
#include <cstdint>

namespace morvane::test {

// Seconds east of UTC in force now.
long OffsetNow();

// Seconds since 1970 of a wall-clock time read as UTC.
inline std::int64_t WallSeconds(int y, int m, int d, int hh, int mm, int ss) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / static_cast<unsigned>(d)};
    return day.time_since_epoch().count() * 86'400LL + hh * 3'600LL + mm * 60LL + ss;
}

// Seconds between 1601-01-01 and 1970-01-01, the two epochs of file times and time_t.
constexpr std::int64_t kEpochDifference = 11'644'473'600LL;
constexpr std::int64_t kTicksPerSecond = 10'000'000LL;

} // namespace morvane::test
